#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/audio.h"
#include "platform/core/engine.h"

namespace engine {

// The radio of a level: plays its clips one after another through an AudioSource
// (`source`, or else the one on its own object), going back to the first after the
// last. With `loadFromResources` set and an empty list it fills the list with every
// audio clip asset whose name starts with the scene's `resourcePrefix` (every clip when
// it is empty), in name order.
class MusicPlaylist : public Behaviour {
public:
    std::vector<std::shared_ptr<AudioClip>> clips;
    bool loadFromResources = false;
    std::string resourcePrefix;
    Ref<AudioSource> source;
    bool playOnStart = false;
    std::int32_t currentClip = 0;  // index into clips of the one playing (or next to play)

    // Stops the music and empties the list.
    void clearPlaylist();
    void setLoadFromResources(bool load);
    // From the current clip; a no-op when already playing.
    void play();
    void stop();
    // Skips to the next clip (wrapping) and plays it.
    void next();
    bool isPlaying() const { return playing_; }

    // Adds the clip assets named `resourcePrefix…` to the list; answers how many were added.
    int loadClipsFromResources();

    void start() override;
    void onEnable() override;
    void update() override;

    static void describe(TypeBuilder<MusicPlaylist>& t);

private:
    AudioSource* output() const;
    // Plays the first playable clip from currentClip on; false when the list has none.
    bool playCurrent(AudioSource& out);

    bool playing_ = false;
    bool needsStart_ = false;  // play() came while the source couldn't sound yet
    bool warnedEmpty_ = false;
};

}  // namespace engine
