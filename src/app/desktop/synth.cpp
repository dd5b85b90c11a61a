/*
 * Computes short sounds from formulas and mixes them into a stereo buffer. playOnce and keepLoop
 * only edit the list of voices; mix walks that list, asks soundSample for each voice's value at
 * its own time and adds it to the output. One-shots leave the list once their length has passed,
 * and loops when a frame goes by without a keepLoop for their key. endFrame makes that second
 * decision, so it belongs after the frame's keepLoop calls.
 */
#include "app/desktop/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace app::desktop {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr std::size_t kMaxVoices = 48;
constexpr double kMaxOneShot = 6.0;

double square(double phase) {
    return std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0;
}
double saw(double phase) {
    return 2.0 * std::fmod(phase, 1.0) - 1.0;
}
// Repeatable noise from a time index, so the mixer holds no random state.
double noise(double t) {
    auto n = static_cast<std::uint32_t>(static_cast<std::int64_t>(t * 44100.0));
    n = (n << 13) ^ n;
    n = n * (n * n * 15731u + 789221u) + 1376312589u;
    // The masked value over 2^30 spans 0 to just under 2, which puts the result between -1 and 1.
    return 1.0 - static_cast<double>(n & 0x7fffffffu) / 1073741824.0;
}

}  // namespace

double soundLength(std::string_view kind) {
    if (kind == "click")
        return 0.06;
    if (kind == "horn")
        return 0.8;
    if (kind == "door")
        return 0.7;
    if (kind == "coin" || kind == "reward")
        return 0.45;
    if (kind == "crash")
        return 0.6;
    return 0.35;
}

float soundSample(std::string_view kind, double t, float pitch) {
    if (!std::isfinite(pitch) || pitch <= 0)
        pitch = 1;
    // Written as a negation so that NaN is caught as well.
    if (!(t >= 0))
        return 0;
    double p = pitch;
    double v;
    if (kind == "click") {
        v = (noise(t) * 0.5 + std::sin(kTau * 1800 * p * t) * 0.5) * std::exp(-t * 70);
    } else if (kind == "horn") {
        // Two detuned tones a third apart, as a bus horn sounds.
        double a = square(370 * p * t) * 0.5 + square(466 * p * t) * 0.5;
        // Rises over 25 ms, holds, then fades from 0.7 s to zero at 0.8 s, the length soundLength
        // gives.
        double env = std::min(1.0, t * 40) * (t > 0.7 ? std::max(0.0, 1 - (t - 0.7) * 10) : 1.0);
        v = a * 0.6 * env;
    } else if (kind == "door") {
        // A low thump followed by a hiss of air.
        double thump = std::sin(kTau * 70 * p * t) * std::exp(-t * 12);
        double hiss = noise(t) * 0.3 * std::exp(-std::fabs(t - 0.35) * 8);
        v = thump * 0.8 + hiss;
    } else if (kind == "engine") {
        double f = 42 * p;
        v = saw(f * t) * 0.5 + square(f * 0.5 * t) * 0.25 + std::sin(kTau * f * 2 * t) * 0.2;
        v *= 0.7;
    } else if (kind == "coin" || kind == "reward") {
        double f = t < 0.1 ? 988 : 1319;
        v = std::sin(kTau * f * p * t) * std::exp(-t * 6) * 0.7;
    } else if (kind == "crash") {
        v = noise(t) * std::exp(-t * 5) + std::sin(kTau * 55 * t) * std::exp(-t * 8) * 0.5;
    } else if (kind == "music") {
        // A slow arpeggio, enough to tell music is on.
        static constexpr double notes[] = {261.63, 329.63, 392.0, 523.25};
        // Four notes a second: at t = 0.6 the step is 2 (392 Hz), 0.1 s into its note, with the
        // decay at about 0.45.
        int step = static_cast<int>(t * 4) % 4;
        double local = std::fmod(t * 4, 1.0) / 4;
        v = std::sin(kTau * notes[step] * p * t) * std::exp(-local * 8) * 0.35;
    } else {
        v = std::sin(kTau * 660 * p * t) * std::exp(-t * 9) * 0.5;
    }
    return static_cast<float>(std::clamp(v, -1.0, 1.0));
}

void Synth::playOnce(std::string kind, float volume, float pitch, double length) {
    if (!std::isfinite(volume) || volume <= 0)
        return;
    if (voices_.size() >= kMaxVoices) {
        // The oldest one-shot makes room.
        auto it = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
        // With loops in every slot the new sound is dropped.
        if (it == voices_.end())
            return;
        voices_.erase(it);
    }
    Voice v;
    // Must come before kind is moved from on the next line.
    v.length = std::isfinite(length) && length > 0 ? std::min(length, kMaxOneShot) : soundLength(kind);
    v.kind = std::move(kind);
    v.volume = std::min(volume, 1.0f);
    // Starts at its target, so mix does not fade in the attack.
    v.shownVolume = v.volume;
    v.pitch = std::isfinite(pitch) && pitch > 0 ? std::clamp(pitch, 0.1f, 4.0f) : 1.0f;
    voices_.push_back(std::move(v));
}

// Called again each frame to keep a loop alive: a known key changes in place and keeps its time,
// so the waveform runs on. A volume that is not finite becomes silence but still holds the voice.
void Synth::keepLoop(const std::string& key, std::string kind, float volume, float pitch) {
    if (!std::isfinite(volume))
        volume = 0;
    if (!std::isfinite(pitch) || pitch <= 0)
        pitch = 1;
    for (Voice& v : voices_)
        if (v.loop && v.key == key) {
            v.kind = std::move(kind);
            v.volume = std::clamp(volume, 0.0f, 1.0f);
            v.pitch = std::clamp(pitch, 0.1f, 4.0f);
            v.touched = true;
            return;
        }
    if (voices_.size() >= kMaxVoices)
        return;
    Voice v;
    v.kind = std::move(kind);
    v.key = key;
    v.loop = true;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.pitch = std::clamp(pitch, 0.1f, 4.0f);
    voices_.push_back(std::move(v));
}

void Synth::endFrame() {
    std::erase_if(voices_, [](const Voice& v) { return v.loop && !v.touched; });
    for (Voice& v : voices_)
        if (v.loop)
            v.touched = false;
}

void Synth::stopAll() {
    voices_.clear();
}

void Synth::mix(float* out, int frames) {
    const double dt = 1.0 / rate_;
    // Per-sample smoothing with a 20 ms time constant: a volume change closes about 63% of its gap
    // in 20 ms instead of jumping.
    const float follow = 1.0f - std::exp(-1.0f / (0.02f * static_cast<float>(rate_)));
    for (Voice& v : voices_) {
        for (int i = 0; i < frames; ++i) {
            if (!v.loop && v.t >= v.length)
                break;
            v.shownVolume += (v.volume - v.shownVolume) * follow;
            // Loops carry their pitch in the waveform's speed, so a sliding engine note
            // glides instead of jumping when the pitch changes.
            float s = v.loop ? soundSample(v.kind, v.t, 1.0f) : soundSample(v.kind, v.t, v.pitch);
            // Half scale leaves room for two full voices before the final clamp cuts in.
            s *= v.shownVolume * 0.5f;
            out[2 * i] += s;
            out[2 * i + 1] += s;
            // A loop at pitch 2 runs through its time twice as fast; a one-shot runs in real
            // seconds, so pitch leaves its length alone.
            v.t += v.loop ? dt * v.pitch : dt;
        }
        // Loops wrap well before doubles lose precision (12 s is a whole number of every
        // loop's periods at pitch 1).
        if (v.loop && v.t > 600)
            v.t = std::fmod(v.t, 12.0);
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.t >= v.length; });
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace app::desktop
