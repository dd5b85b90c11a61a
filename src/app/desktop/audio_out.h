#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

#include "app/desktop/synth.h"

// Sound through SDL audio: the clips the game starts (read from the engine's audio log)
// and the looping sources still playing (the bus engine, with its pitch and volume) are
// handed to the synthesiser.
namespace app::desktop {

// The kind of sound for a clip: its own "sound" when it names one, else a guess from its
// name ("HornClip" -> "horn"), else "beep".
std::string soundKindFor(std::string_view sound, std::string_view clipName);

class AudioOut {
public:
    AudioOut() = default;
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // False when there is no sound device; the window then plays silently.
    bool open();
    bool isOpen() const { return device_ != 0; }
    // Once per drawn frame: new one-shots from the audio log, the loops still playing.
    void update(engine::Engine& engine);
    void playOnce(std::string kind, float volume, float pitch = 1, double length = 0);

private:
    static void callback(void* self, std::uint8_t* stream, int bytes);
    std::uint32_t device_ = 0;
    std::mutex mutex_;
    Synth synth_;
    std::uint64_t seen_ = 0;
    const void* engineSeen_ = nullptr;
};

}  // namespace app::desktop
