/*
 * Keeps a list of clips sounding on one audio source. play() and stop() set whether the list is
 * running, next() moves the index, and update() starts a waiting clip or goes on when the source
 * has fallen quiet. A start can be put off: needsStart_ stays set until the source is active and
 * enabled. Starts go through playCurrent(), which skips null entries and leaves currentClip on the
 * clip it played.
 */
#include "platform/traffic/music_playlist.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace engine {

AudioSource* MusicPlaylist::output() const {
    if (AudioSource* s = source.get())
        return s;
    return getComponent<AudioSource>();
}

int MusicPlaylist::loadClipsFromResources() {
    Engine& e = Engine::current();
    int added = 0;
    // The asset map is sorted by name, so the playlist order is stable.
    for (const auto& [name, clip] : e.assets().clips())
        if (name.starts_with(resourcePrefix)) {
            // Appends without looking for duplicates, so a second call adds the same clips again.
            // The callers here make sure the list is empty first.
            clips.push_back(clip);
            ++added;
        }
    return added;
}

void MusicPlaylist::clearPlaylist() {
    stop();
    clips.clear();
    currentClip = 0;
}

void MusicPlaylist::setLoadFromResources(bool load) {
    loadFromResources = load;
    if (load && clips.empty())
        loadClipsFromResources();
}

bool MusicPlaylist::playCurrent(AudioSource& out) {
    const int n = static_cast<int>(clips.size());
    // currentClip is a public field and may hold any number, so an index out of range begins again
    // at 0.
    if (currentClip < 0 || currentClip >= n)
        currentClip = 0;
    for (int tried = 0; tried < n; ++tried) {
        const auto& clip = engine::at(clips, currentClip, "clips", "currentClip");
        if (clip) {
            out.clip = clip;
            out.loop = false;
            out.play();
            return true;
        }
        currentClip = (currentClip + 1) % n;
    }
    return false;
}

void MusicPlaylist::play() {
    if (playing_)
        return;
    if (loadFromResources && clips.empty())
        loadClipsFromResources();
    bool any = std::any_of(clips.begin(), clips.end(), [](const auto& c) { return c != nullptr; });
    if (!any) {
        if (!warnedEmpty_)
            logWarning("MusicPlaylist on " + gameObject().path() + ": there are no clips to play");
        warnedEmpty_ = true;
        return;
    }
    warnedEmpty_ = false;
    playing_ = true;
    needsStart_ = true;
    AudioSource* out = output();
    if (out && out->isActiveAndEnabled()) {
        needsStart_ = false;
        playCurrent(*out);
    }
}

void MusicPlaylist::stop() {
    if (!playing_)
        return;
    // currentClip is left as it is, so a later play() begins with the same clip.
    playing_ = false;
    needsStart_ = false;
    if (AudioSource* out = output())
        out->stop();
}

void MusicPlaylist::next() {
    if (clips.empty())
        return;
    currentClip = (currentClip + 1) % static_cast<std::int32_t>(clips.size());
    if (!playing_)
        return play();
    if (AudioSource* out = output(); out && out->isActiveAndEnabled())
        playCurrent(*out);
}

void MusicPlaylist::start() {
    if (playOnStart)
        play();
}

void MusicPlaylist::onEnable() {
    // Switching the object off silenced the source; coming back picks the clip up again.
    if (playing_)
        needsStart_ = true;
}

void MusicPlaylist::update() {
    if (!playing_)
        return;
    AudioSource* out = output();
    // A source that can't sound would otherwise skip through the whole list every frame.
    if (!out || !out->isActiveAndEnabled())
        return;
    // This comes before the isPlaying() test because a source still waiting for its start is quiet
    // too, and would be taken for one whose clip has ended.
    if (needsStart_) {
        needsStart_ = false;
        if (!playCurrent(*out))
            playing_ = false;
        return;
    }
    if (out->isPlaying() || out->isPaused())
        return;
    // The list may have been emptied meanwhile, and the remainder below needs a size of at least
    // 1. With one clip the index stays 0 and that clip plays again.
    if (clips.empty()) {
        playing_ = false;
        return;
    }
    currentClip = (currentClip + 1) % static_cast<std::int32_t>(clips.size());
    if (!playCurrent(*out))
        playing_ = false;
}

void MusicPlaylist::describe(TypeBuilder<MusicPlaylist>& t) {
    t.field("clips", &MusicPlaylist::clips)
        .field("loadFromResources", &MusicPlaylist::loadFromResources)
        .field("resourcePrefix", &MusicPlaylist::resourcePrefix)
        .field("source", &MusicPlaylist::source)
        .field("playOnStart", &MusicPlaylist::playOnStart)
        .field("currentClip", &MusicPlaylist::currentClip)
        .method("clearPlaylist", &MusicPlaylist::clearPlaylist)
        .method("setLoadFromResources", &MusicPlaylist::setLoadFromResources)
        .method("play", &MusicPlaylist::play)
        .method("stop", &MusicPlaylist::stop)
        .method("next", &MusicPlaylist::next);
}

}  // namespace engine
