#include "platform/core/scene_manager.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/scene_file.h"

namespace engine {

namespace {

// One key for every spelling of a file's path. A path with no "." or ".." in it is as
// normal as lexically_normal makes it (paths compare part by part), so only those rebuild.
std::filesystem::path cacheKey(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path key = std::filesystem::absolute(file, ec);
    if (ec)
        key = file;
    for (const auto& part : key)
        if (part.native() == "." || part.native() == "..")
            return key.lexically_normal();
    return key;
}

// The base problems name files against, as relative() takes it.
std::optional<std::filesystem::path> canonicalBase(const std::filesystem::path& base) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(base, ec);
    if (ec)
        return std::nullopt;
    return canonical;
}

}  // namespace

SceneManager::SceneManager(Engine& engine, std::filesystem::path contentDir, std::vector<std::string> buildList)
    : engine_(engine), contentDir_(std::move(contentDir)), buildList_(std::move(buildList)) {
    if (contentDir_.is_absolute())
        for (int i = 0; i < sceneCount(); ++i) buildKeys_.push_back(cacheKey(scenePath(i)));
    shownBase_ = canonicalBase(contentDir_.parent_path());
}
SceneManager::~SceneManager() = default;

std::filesystem::path SceneManager::scenePath(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCount())
        return {};
    return contentDir_ / "scenes" / buildList_[static_cast<std::size_t>(buildIndex)];
}

int SceneManager::indexOf(const std::filesystem::path& file, const std::filesystem::path& key) const {
    // The same spelling is the same file, found without asking the file system; another
    // spelling (a link, a path through one) is compared by the files themselves.
    if (!buildKeys_.empty()) {
        for (std::size_t i = 0; i < buildKeys_.size(); ++i)
            if (buildKeys_[i] == key)
                return static_cast<int>(i);
    }
    std::error_code ec;
    for (int i = 0; i < sceneCount(); ++i)
        if (std::filesystem::equivalent(file, scenePath(i), ec))
            return i;
    return -1;
}

void SceneManager::adoptChecked(const std::filesystem::path& file, std::shared_ptr<const SceneDocument> doc) {
    if (doc)
        cache_.try_emplace(cacheKey(file), std::move(doc));
}

std::shared_ptr<const SceneDocument> SceneManager::document(const std::filesystem::path& file) {
    return document(file, cacheKey(file));
}

std::shared_ptr<const SceneDocument> SceneManager::document(const std::filesystem::path& file, const std::filesystem::path& key) {
    // Shipped content does not change while the game runs, so each file is read once.
    auto it = cache_.find(key);
    if (it != cache_.end())
        return it->second;
    std::vector<std::string> problems;
    std::error_code ec;
    // The file as relative(file, content parent) names it, with the parent's canonical
    // form found once.
    if (!shownBase_)
        shownBase_ = canonicalBase(contentDir_.parent_path());
    std::string shown;
    if (shownBase_) {
        std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
        if (!ec)
            shown = canonical.lexically_relative(*shownBase_).string();
    }
    if (ec || shown.empty() || shown.rfind("..", 0) == 0)
        shown = file.string();
    auto doc = readSceneFile(file, shown, engine_.registry(), engine_.assets(), problems);
    for (const auto& p : problems) engine_.log().error(p);
    if (doc)
        cache_[key] = doc;
    return doc;
}

void SceneManager::loadScene(int buildIndex) {
    auto path = scenePath(buildIndex);
    if (path.empty()) {
        engine_.log().error(fmt::format("loadScene: there is no scene with build index {}", buildIndex));
        return;
    }
    pendingFile_ = path;
    pendingIndex_ = buildIndex;
}

void SceneManager::loadSceneFile(const std::filesystem::path& file) {
    pendingFile_ = file;
    pendingIndex_ = indexOf(file, cacheKey(file));
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncLoad>();
    op->index_ = buildIndex;
    op->file = scenePath(buildIndex);
    if (op->file.empty()) {
        engine_.log().error(fmt::format("loadSceneAsync: there is no scene with build index {}", buildIndex));
        op->failed_ = true;
        return op;
    }
    op->doc = document(op->file);
    if (!op->doc)
        op->failed_ = true;
    else
        loads_.push_back(op);
    return op;
}

bool SceneManager::loadNow(int buildIndex) {
    auto path = scenePath(buildIndex);
    if (path.empty()) {
        engine_.log().error(fmt::format("there is no scene with build index {}", buildIndex));
        return false;
    }
    auto doc = document(path);
    if (!doc)
        return false;
    activate(*doc, buildIndex);
    return true;
}

bool SceneManager::loadFileNow(const std::filesystem::path& file) {
    const std::filesystem::path key = cacheKey(file);
    auto doc = document(file, key);
    if (!doc)
        return false;
    activate(*doc, indexOf(file, key));
    return true;
}

void SceneManager::activate(const SceneDocument& doc, int buildIndex) {
    engine_.unloadScene(engine_.activeSceneHandle());
    engine_.setActiveScene(engine_.newSceneHandle());
    activeIndex_ = buildIndex;
    activeName_ = doc.name;
    instantiateDocument(doc, engine_);
    engine_.noteSceneLoaded();
    if (onSceneLoaded)
        onSceneLoaded(buildIndex, doc.name);
}

void SceneManager::step() {
    if (pendingFile_) {
        auto file = *pendingFile_;
        int index = pendingIndex_;
        pendingFile_.reset();
        if (auto doc = document(file))
            activate(*doc, index);
    }
    // Advance every background load; one that is ready and allowed becomes the scene.
    auto loads = loads_;
    for (auto& op : loads) {
        if (op->done_)
            continue;
        // A load that was ready at the end of the last frame (scripts have seen its 0.9)
        // becomes the scene now if it may; otherwise it advances one slice.
        if (op->framesLoaded >= kLoadFrames) {
            if (op->allowSceneActivation) {
                auto doc = op->doc;
                activate(*doc, op->index_);
                op->done_ = true;
                op->progress_ = 1.0f;
            }
            continue;
        }
        ++op->framesLoaded;
        op->progress_ = op->framesLoaded >= kLoadFrames
                            ? 0.9f
                            : 0.9f * static_cast<float>(op->framesLoaded) / static_cast<float>(kLoadFrames);
    }
    std::erase_if(loads_, [](const auto& op) { return op->done_; });
}

GameObject* SceneManager::instantiateResource(std::string_view name) {
    auto file = contentDir_ / "resources" / (std::string(name) + ".json");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        engine_.log().error(fmt::format("no resource \"{}\" (looked for {})", name, file.string()));
        return nullptr;
    }
    auto doc = document(file);
    if (!doc)
        return nullptr;
    auto created = instantiateDocument(*doc, engine_);
    for (GameObject* g : created)
        if (!g->transform().parent())
            return g;
    return nullptr;
}

}  // namespace engine
