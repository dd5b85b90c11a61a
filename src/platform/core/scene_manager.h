#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class GameObject;
struct SceneDocument;

// A background scene load. Loading is time-sliced over frames so that progress is
// visible and repeatable: it rises from 0 towards 0.9, stays at exactly 0.9f while the
// scene is ready but held back, and isDone() turns true once the new scene is active.
class AsyncLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    int buildIndex() const { return index_; }
    bool failed() const { return failed_; }

private:
    friend class SceneManager;
    int index_ = -1;
    std::filesystem::path file;
    std::shared_ptr<const SceneDocument> doc;
    int framesLoaded = 0;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
public:
    // Frames a background load takes before it is ready (progress 0.9); it becomes
    // the active scene in the frame after that at the earliest.
    static constexpr int kLoadFrames = 5;

    // `buildList` is the game's: build index -> file name in <content>/scenes/.
    SceneManager(Engine& engine, std::filesystem::path contentDir, std::vector<std::string> buildList);
    ~SceneManager();

    // Replaces the scene at the end of the current frame.
    void loadScene(int buildIndex);
    void loadSceneFile(const std::filesystem::path& file);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);

    // Replaces the scene now (outside a frame: start-up, tests, the scenario runner).
    bool loadNow(int buildIndex);
    bool loadFileNow(const std::filesystem::path& file);

    // Takes a document already read and checked from `file` (the scenario runner checks a
    // scene before it loads it), so that loading the file reads nothing again. A file this
    // manager has read already keeps the document it has.
    void adoptChecked(const std::filesystem::path& file, std::shared_ptr<const SceneDocument> doc);

    int activeSceneIndex() const { return activeIndex_; }
    const std::string& activeSceneName() const { return activeName_; }
    // The file of a build index; empty when the build list has no such index.
    std::filesystem::path scenePath(int buildIndex) const;
    int sceneCount() const { return static_cast<int>(buildList_.size()); }
    const std::filesystem::path& contentDir() const { return contentDir_; }

    // Creates the objects of content/resources/<name>.json in the active scene.
    GameObject* instantiateResource(std::string_view name);

    // Frame step 6.
    void step();

    std::function<void(int buildIndex, const std::string& name)> onSceneLoaded;

private:
    std::shared_ptr<const SceneDocument> document(const std::filesystem::path& file);
    // `key` is the file's cache key, for a caller that has it already.
    std::shared_ptr<const SceneDocument> document(const std::filesystem::path& file, const std::filesystem::path& key);
    void activate(const SceneDocument& doc, int buildIndex);
    int indexOf(const std::filesystem::path& file, const std::filesystem::path& key) const;

    Engine& engine_;
    std::filesystem::path contentDir_;
    std::vector<std::string> buildList_;
    // The cache key of each build-list file, when the content folder is absolute (a key of
    // a relative one would change with the working folder).
    std::vector<std::filesystem::path> buildKeys_;
    // The content folder's parent as messages name files against it, once it could be had.
    std::optional<std::filesystem::path> shownBase_;
    std::map<std::filesystem::path, std::shared_ptr<const SceneDocument>> cache_;  // by absolute path
    std::optional<std::filesystem::path> pendingFile_;
    int pendingIndex_ = -1;
    std::vector<std::shared_ptr<AsyncLoad>> loads_;
    int activeIndex_ = -1;
    std::string activeName_;
};

}  // namespace engine
