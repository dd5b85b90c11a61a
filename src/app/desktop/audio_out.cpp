/*
 * Feeds the synthesiser from two sides: SDL's audio thread pulls samples through callback(), while
 * update() and playOnce() hand sounds in from the game. Both sides share `synth_`, so each takes
 * `mutex_` first. An update() turns the log entries it has not seen into one-shots, renews the
 * loops whose source still plays, then closes the round with endFrame().
 */
#include "app/desktop/audio_out.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <SDL.h>

#include "platform/components/audio.h"

namespace app::desktop {

// The first word of the table found in the name wins, so "EngineHorn" gives "horn" and not
// "engine".
std::string soundKindFor(std::string_view sound, std::string_view clip) {
    if (!sound.empty())
        return std::string(sound);
    std::string lower(clip);
    // tolower() is undefined for negative values, which a plain char from a non-ASCII name can
    // hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::pair<std::string_view, std::string_view> guesses[] = {
        {"horn", "horn"}, {"click", "click"},   {"button", "click"}, {"door", "door"}, {"engine", "engine"}, {"coin", "coin"},
        {"cash", "coin"}, {"reward", "reward"}, {"crash", "crash"},  {"hit", "crash"}, {"music", "music"},
    };
    for (const auto& [word, kind] : guesses)
        if (lower.find(word) != std::string::npos)
            return std::string(kind);
    return "beep";
}

AudioOut::~AudioOut() {
    if (device_) {
        // Closing the device ends the callbacks while `synth_` and `mutex_` still exist; the
        // members are destroyed only after this body.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioOut::open() {
    if (device_)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOut::callback;
    want.userdata = this;
    // The last argument allows no changes, so SDL converts for the hardware and callback() can
    // count on stereo floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        synth_ = Synth(have.freq > 0 ? have.freq : 44100);
    }
    // A device opens paused, which leaves time to set the synthesiser's rate before the first
    // callback.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOut::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOut*>(self);
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    std::lock_guard lock(out->mutex_);
    // A stereo frame is two floats, 8 bytes: a buffer of 8192 bytes asks for 1024 frames.
    out->synth_.mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

void AudioOut::playOnce(std::string kind, float volume, float pitch, double length) {
    std::lock_guard lock(mutex_);
    synth_.playOnce(std::move(kind), volume, pitch, length);
}

void AudioOut::update(engine::Engine& engine) {
    auto* log = engine.system<engine::AudioLog>();
    if (&engine != engineSeen_) {
        // A new engine starts a new log.
        engineSeen_ = &engine;
        seen_ = log ? log->recorded() : 0;
    }
    std::lock_guard lock(mutex_);
    if (log) {
        // The min keeps the unsigned subtraction from wrapping if the count has dropped below
        // `seen_`. Entries the log no longer holds can't be played: with `seen_` 10, 50 recorded
        // and 32 held, n is 32, not 40.
        const std::uint64_t fresh = log->recorded() - std::min(seen_, log->recorded());
        const auto& entries = log->entries();
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(fresh, entries.size()));
        for (std::size_t i = entries.size() - n; i < entries.size(); ++i) {
            const engine::AudioLogEntry& e = entries.at(i);
            if (e.loop)
                continue;  // loops are kept alive below while their source plays
            double length = 0;
            if (auto clip = engine.assets().find<engine::AudioClip>(e.clip))
                length = clip->length;
            synth_.playOnce(soundKindFor(e.sound, e.clip), e.volume, e.pitch, length);
        }
        seen_ = log->recorded();
    }
    if (!engine::AudioListener::pause)
        engine.forEachObject([&](engine::GameObject& g) {
            if (!g.activeInHierarchy())
                return true;
            for (const auto& c : g.components()) {
                auto* src = dynamic_cast<engine::AudioSource*>(c.get());
                if (!src || !src->loop || !src->clip || !src->isPlaying())
                    continue;
                // Object path and clip name form the key, so a source names the same loop in every
                // frame.
                synth_.keepLoop(g.path() + "#" + src->clip->name, soundKindFor(src->clip->sound, src->clip->name),
                                src->effectiveVolume(), src->pitch);
            }
            return true;
        });
    synth_.endFrame();
}

}  // namespace app::desktop
