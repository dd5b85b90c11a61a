/*
 * Models playback without producing sound: a source keeps a position for its clip and for each
 * one-shot, and every start goes into the AudioLog if the engine has one. play() and playOneShot()
 * both pass canPlay() and logStart(); update() then moves the positions and drops what has ended.
 * One paused_ flag covers the clip and the one-shots together.
 */
#include "platform/components/audio.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

// recorded_ also counts entries dropped from the front, so it can exceed the size of the log.
void AudioLog::record(AudioLogEntry entry) {
    entries_.push_back(std::move(entry));
    ++recorded_;
    while (entries_.size() > kMaxEntries) entries_.pop_front();
}

void AudioListener::describe(TypeBuilder<AudioListener>& t) {
    t.staticField("volume", &AudioListener::volume, 1.0f).staticField("pause", &AudioListener::pause, false);
}

float AudioSource::effectiveVolume(float scale) const {
    if (mute)
        return 0;
    // Only the lower end of scale is limited: volume 0.5 with scale 2 gives 1 at full master
    // volume.
    return std::clamp(volume, 0.0f, 1.0f) * std::max(scale, 0.0f) * std::clamp(AudioListener::volume, 0.0f, 1.0f);
}

bool AudioSource::canPlay(const char* what) {
    if (isActiveAndEnabled())
        return true;
    Engine::current().log().warning(
        fmt::format("AudioSource.{} on {}: the source is disabled or its object is inactive", what, gameObject().path()));
    return false;
}

void AudioSource::logStart(const AudioClip& c, bool oneShot, float volumeScale) {
    // Counted even when the engine has no AudioLog.
    ++starts_;
    Engine& e = Engine::current();
    if (auto* log = e.system<AudioLog>())
        log->record({c.name, c.sound, gameObject().path(), oneShot, loop && !oneShot, effectiveVolume(volumeScale), pitch,
                     e.time().unscaledTime});
}

void AudioSource::play() {
    if (!clip)
        return;
    if (!canPlay("play"))
        return;
    playing_ = true;
    paused_ = false;
    position_ = 0;
    startedFrame_ = Engine::current().time().frameCount;
    logStart(*clip, false, 1);
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
    oneShots_.clear();
}

void AudioSource::pause() {
    // An idle source has nothing to hold, so isPaused() stays false.
    if (playing_ || !oneShots_.empty())
        paused_ = true;
}

void AudioSource::unPause() {
    paused_ = false;
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!c) {
        Engine::current().log().warning(fmt::format("AudioSource.playOneShot on {}: no clip given", gameObject().path()));
        return;
    }
    if (!canPlay("playOneShot"))
        return;
    // The flag is shared, so a one-shot also resumes a clip that was paused.
    paused_ = false;
    // Must come before the push, which moves the clip out of c.
    logStart(*c, true, volumeScale);
    oneShots_.push_back({std::move(c), 0, Engine::current().time().frameCount});
}

bool AudioSource::isPlaying() const {
    return !paused_ && (playing_ || !oneShots_.empty());
}

void AudioSource::setTime(float seconds) {
    double len = clip ? clip->length : 0;
    // Without a clip the length is 0, so the position can only be 0.
    position_ = std::clamp(static_cast<double>(seconds), 0.0, std::max(len, 0.0));
}

void AudioSource::onEnable() {
    if (playOnAwake)
        play();
}

// One-shots end here as well, and the clip's position is lost rather than kept for the next
// enable.
void AudioSource::onDisable() {
    stop();
}

void AudioSource::update() {
    Engine& e = Engine::current();
    if (paused_ || AudioListener::pause)
        return;
    const std::int64_t frame = e.time().frameCount;
    // A broken pitch plays at the normal rate rather than never ending.
    double rate = std::isfinite(pitch) ? std::fabs(static_cast<double>(pitch)) : 1.0;
    // A pitch of -1.5 advances at 1.5 times real time, not backwards.
    double dt = e.time().unscaledDeltaTime * rate;
    if (playing_ && startedFrame_ != frame) {
        double len = clip ? clip->length : 0;
        position_ += dt;
        if (!clip) {
            playing_ = false;
            position_ = 0;
        } else if (position_ + 1e-9 >= len) {
            // A looping clip of length 2 that reaches 2.1 goes on from 0.1; one of length 0 ends
            // even when looping.
            if (loop && len > 0) {
                position_ = std::fmod(position_, len);
                if (position_ < 1e-9)
                    position_ = 0;
            } else {
                playing_ = false;
                position_ = 0;
            }
        }
    }
    for (auto& s : oneShots_)
        if (s.startedFrame != frame)
            s.position += dt;
    // The clip pointer is not null here, since playOneShot() refuses null.
    std::erase_if(oneShots_, [](const OneShot& s) { return s.position + 1e-9 >= s.clip->length; });
}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip).field("volume", &AudioSource::volume).field("pitch", &AudioSource::pitch);
    t.field("loop", &AudioSource::loop).field("playOnAwake", &AudioSource::playOnAwake).field("mute", &AudioSource::mute);
    t.method("play", &AudioSource::play).method("stop", &AudioSource::stop);
    t.method("pause", &AudioSource::pause).method("unPause", &AudioSource::unPause);
}

}  // namespace engine
