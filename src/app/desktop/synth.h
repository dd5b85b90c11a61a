#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The game ships no sound files: each clip names a kind of sound ("click", "horn",
// "door", "engine", ...) and the window makes it up. This is the mixer that does so; it
// knows nothing of SDL, so it can be tested on plain buffers.
namespace app::desktop {

// One mono sample of a sound kind at `t` seconds into it, for a given pitch, in -1..1
// before volume. Unknown kinds get a soft beep.
float soundSample(std::string_view kind, double t, float pitch);
// How long a one-shot of that kind rings when its clip gives no length.
double soundLength(std::string_view kind);

class Synth {
public:
    explicit Synth(int sampleRate = 44100) : rate_(sampleRate) {}

    // Plays a sound once; `length` seconds (clamped to a few seconds so a bad clip can't
    // ring forever; 0 or less: the kind's own length).
    void playOnce(std::string kind, float volume, float pitch, double length);
    // A looping sound kept alive by key (the playing source): call every frame with its
    // current volume and pitch; loops not refreshed since the last endFrame() stop.
    void keepLoop(const std::string& key, std::string kind, float volume, float pitch);
    void endFrame();
    void stopAll();

    // Adds `frames` stereo-interleaved samples into `out` (which the caller zeroes).
    void mix(float* out, int frames);

    std::size_t voices() const { return voices_.size(); }

private:
    struct Voice {
        std::string kind;
        std::string key;  // loops only
        float volume = 1, pitch = 1;
        float shownVolume = 0;  // smoothed, so volume changes don't click
        double t = 0, length = 1;
        bool loop = false;
        bool touched = true;
    };
    int rate_;
    std::vector<Voice> voices_;
};

}  // namespace app::desktop
