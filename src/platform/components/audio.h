#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace engine {

// One sound started: what the desktop front end plays, and what tests read back.
struct AudioLogEntry {
    std::string clip;
    std::string sound;   // the clip's kind of sound, for the synthesiser
    std::string source;  // path of the playing object
    bool oneShot = false;
    bool loop = false;
    float volume = 1;  // effective: source volume × one-shot scale × master volume (0 when muted)
    float pitch = 1;
    double time = 0;  // real seconds since start
};

// The per-engine record of sounds started. It keeps the latest kMaxEntries; `recorded()`
// counts every one ever logged, so a reader can tell which entries are new to it.
class AudioLog final : public System {
public:
    static constexpr std::size_t kMaxEntries = 4096;

    void record(AudioLogEntry entry);
    const std::deque<AudioLogEntry>& entries() const { return entries_; }
    std::uint64_t recorded() const { return recorded_; }
    void clear() { entries_.clear(); }

private:
    std::deque<AudioLogEntry> entries_;
    std::uint64_t recorded_ = 0;
};

// Marks the object that hears; its statics are the master controls.
class AudioListener : public Behaviour {
public:
    static inline float volume = 1;    // master volume, 0..1
    static inline bool pause = false;  // while true no source advances

    static void describe(TypeBuilder<AudioListener>& t);
};

// Plays clips. Playback runs on real time: sounds go on when the game's time scale is 0
// (pause menus still click). A source only plays while enabled on an active object.
class AudioSource : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback rate
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    // From the start, even when already playing. No clip: nothing happens.
    void play();
    void stop();
    void pause();
    void unPause();
    // Plays `c` over whatever is playing, without changing `clip`.
    void playOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1);

    // The clip or any one-shot is sounding (not paused).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Position in the clip, in seconds.
    float time() const { return static_cast<float>(position_); }
    void setTime(float seconds);
    // What the source sounds at now: volume × master volume, or 0 when muted.
    float effectiveVolume(float scale = 1) const;
    int activeOneShots() const { return static_cast<int>(oneShots_.size()); }
    // Every sound this source has started (its clip played from the start, or a one-shot),
    // counted so that a sound started again can be told from one still playing.
    std::uint64_t starts() const { return starts_; }

    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void describe(TypeBuilder<AudioSource>& t);

private:
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        double position = 0;
        std::int64_t startedFrame = -1;
    };
    bool canPlay(const char* what);
    void logStart(const AudioClip& c, bool oneShot, float volumeScale);

    std::uint64_t starts_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    double position_ = 0;
    std::vector<OneShot> oneShots_;
    // Sounds started this frame begin counting from the next one.
    std::int64_t startedFrame_ = -1;
};

}  // namespace engine
