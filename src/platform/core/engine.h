#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/saved_store.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace engine {

class SceneManager;
class Physics;

// A piece of the platform that takes part in the frame (physics, the ad network,
// audio, ...). Systems are owned by the engine and looked up by type.
class System {
public:
    virtual ~System() = default;
    virtual void fixedStep(double /*dt*/) {}  // inside each physics step, after fixedUpdate hooks
    virtual void afterUpdate() {}             // after every update() hook
    virtual void serviceStep() {}             // with the main-thread callbacks
    virtual void objectDestroyed(GameObject&) {}
    virtual void sceneUnloading() {}
};

struct EngineConfig {
    // Empty: the saved store lives in memory only.
    std::optional<std::filesystem::path> dataDir;
    std::filesystem::path contentDir = BUSLINE_CONTENT_DIR;
    // The game's scenes by build index: file names in <contentDir>/scenes/. Empty: scenes
    // load only by file.
    std::vector<std::string> buildList;
    std::uint64_t seed = 0;
    bool echoLog = true;
};

// The live behaviours of one type, as Engine::live hands them out.
template <class T>
class LiveRange {
public:
    explicit LiveRange(const std::vector<Behaviour*>* list) : list_(list) {}
    class iterator {
    public:
        explicit iterator(Behaviour* const* at) : at_(at) {}
        T& operator*() const { return static_cast<T&>(**at_); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }

    private:
        Behaviour* const* at_;
    };
    iterator begin() const { return iterator(list_ ? list_->data() : nullptr); }
    iterator end() const { return iterator(list_ ? list_->data() + list_->size() : nullptr); }
    std::size_t size() const { return list_ ? list_->size() : 0; }
    bool empty() const { return size() == 0; }

private:
    const std::vector<Behaviour*>* list_;
};

// One running game: the objects, scenes, clocks and services. Constructing an engine
// stands for a process start (statics go back to their initial values); only one
// engine is current at a time, and scripts reach it through the free functions below.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();

    // The process dies: no further write-out of the store, and destroying the engine
    // afterwards runs no script hooks (onDisable, onDestroy).
    void abandon();
    bool abandoned() const { return abandoned_; }
    static Engine* currentOrNull() { return current_; }

    // ---- the frame ----
    void frame(double realSeconds);
    // Runs whole frames of `frameSeconds` until `seconds` of real time have passed.
    void runFor(double seconds, double frameSeconds = 1.0 / 60.0);
    void runFrames(int n, double frameSeconds = 1.0 / 60.0);

    Time& time() { return time_; }
    Input& input() { return input_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    SavedStore& store() { return *store_; }
    Assets& assets() { return assets_; }
    SceneManager& scenes() { return *scenes_; }
    Scheduler& scheduler() { return scheduler_; }
    const EngineConfig& config() const { return config_; }
    const Registry& registry() const { return *registry_; }

    // ---- objects ----
    // A new object, a root of the active scene (or a child of `parent`), active.
    GameObject& createObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Takes effect at the end of the frame; with a delay, after that much scaled time.
    void destroy(GameObject& object, double delaySeconds = 0);
    void destroy(Component& component);
    // A copy of the object and everything under it; references inside the copied
    // hierarchy point at the copies. The copy is a root unless a parent is given.
    GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
    // Creates the object described by content/resources/<name>.json; null (and an
    // error line) when there is no such resource.
    GameObject* instantiateResource(std::string_view name);
    void dontDestroyOnLoad(GameObject& object);

    // Roots in hierarchy order: the active scene first, then the objects that survive loads.
    std::vector<GameObject*> roots() const;
    // Depth first over every object in hierarchy order; return false to stop.
    void forEachObject(const std::function<bool(GameObject&)>& f) const;
    GameObject* findWithTag(std::string_view tag) const;  // active in the hierarchy only
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    GameObject* findByPath(std::string_view path) const;  // "/Root/Child"
    // The first component of the type on an object active in the hierarchy, or else
    // the first one at all.
    Component* findFirst(const TypeInfo& type) const;
    template <class T>
    T* findObjectOfType() const {
        T* found = nullptr;
        forEachObject([&](GameObject& g) {
            if (!g.activeInHierarchy())
                return true;
            found = g.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }

    // ---- what a front end draws ----
    // Every live behaviour (onEnable has run and onDisable has not: enabled and active in
    // the hierarchy) whose own type is exactly T, in no set order. The engine keeps these
    // lists as behaviours come live and go offline, so a front end that draws renderers
    // every frame walks only them, not every object. The range stays valid until a
    // behaviour of T comes live or goes offline: don't activate, enable or destroy any
    // while walking it.
    template <class T>
    LiveRange<T> live() const {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto it = liveByType_.find(typeid(T));
        return LiveRange<T>(it == liveByType_.end() ? nullptr : &it->second);
    }

    // ---- services ----
    // Queues a callback for the main thread's service step; safe from any thread.
    void postToMainThread(std::function<void()> f);
    template <class S, class... Args>
    S& addSystem(Args&&... args) {
        auto s = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *s;
        systemIndex_[typeid(S)] = s.get();
        systems_.push_back(std::move(s));
        return ref;
    }
    template <class S>
    S* system() const {
        auto it = systemIndex_.find(typeid(S));
        return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
    }
    const std::vector<std::unique_ptr<System>>& systems() const { return systems_; }

    // ---- watching still things ----
    // A system that keeps something worked out from where still objects stand (an index of
    // colliders, batched drawing) opens a channel of its own, a single bit; at most eight.
    // It arms transforms on it (Transform::watchMoves) and collects, whenever it likes, the
    // armed transforms whose world placement has gone stale since: each once, in the order
    // they went stale, and disarmed, so a watcher re-arms what it takes back.
    std::uint8_t openMoveWatch();
    void takeMoved(std::uint8_t channel, std::vector<Ref<Transform>>& out);

    // ---- per-engine state ----
    // The engine's own T: a list or a count a package keeps for the running game (the
    // lights that are on, the nesting of bound calls, the live event systems), made on first use and destroyed
    // with the engine after its objects, so two engines in one process never share one.
    template <class T>
    T& local() {
        auto it = locals_.find(typeid(T));
        if (it == locals_.end())
            it = locals_.emplace(typeid(T), std::make_unique<Local<T>>()).first;
        return static_cast<Local<T>&>(*it->second).value;
    }

    // Runs `f` under the fault guard: an exception is logged with the object's path,
    // the component's type and `what` (the hook or call), and the frame goes on.
    template <class F>
    bool guard(const Component* c, std::string_view what, F&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            reportFault(c, what, e.what());
        } catch (...) {
            reportFault(c, what, "unknown exception");
        }
        return false;
    }
    void reportFault(const Component* c, std::string_view what, std::string_view message);

    // ---- used by the scene loader and the scene manager ----
    int activeSceneHandle() const { return activeScene_; }
    int persistentSceneHandle() const { return kPersistentScene; }
    int newSceneHandle() { return nextScene_++; }
    void setActiveScene(int handle) { activeScene_ = handle; }
    // Objects of a scene in creation order; the scene's roots.
    std::vector<GameObject*> sceneRoots(int handle) const;
    // A new object with no hooks run yet; `asRoot` false leaves it for attachForLoad.
    GameObject& createInScene(std::string name, int sceneHandle, bool activeSelf, bool asRoot = true);
    // Puts an object created with asRoot false under a parent without running any hooks.
    void attachForLoad(GameObject& child, GameObject& parent);
    // Runs awake/onEnable for objects created inactive-in-waiting, in the given order.
    void activateCreated(const std::vector<GameObject*>& created);
    // Destroys every object of a scene now (scene change).
    void unloadScene(int handle);
    // Called by the scene manager once a new scene is in place.
    void noteSceneLoaded() { ++sceneLoads_; }
    std::uint64_t sceneLoads() const { return sceneLoads_; }

    // Observers for the scenario runner's trace; empty in normal play.
    std::function<void(const Object& target, const MethodInfo& method, const Arg& arg)> onBoundCall;

    // Counts for the runner's statistics and the benchmarks.
    std::size_t objectCount() const { return objects_.size(); }
    // Goes up whenever what sits where changes: a component added or removed, a
    // behaviour's enabled flag switched, an object moved in the hierarchy, copied or
    // destroyed. A lookup through the hierarchy may keep its answer while this stays.
    std::uint64_t arrangement() const { return arrangement_; }

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    friend class Object;

    static constexpr int kPersistentScene = 1;

    struct LocalBase {
        virtual ~LocalBase() = default;
    };
    template <class T>
    struct Local final : LocalBase {
        T value{};
    };

    void registerObject(Object& o);
    void unregisterObject(Object& o);

    void activeChanged(GameObject& g);
    void collectSubtree(GameObject& g, std::vector<GameObject*>& out);
    void bringLive(Behaviour& b);
    void takeOffline(Behaviour& b);
    void enabledChanged(Behaviour& b);
    void componentAdded(GameObject& g, Component& c);
    void runStarts();
    void runUpdates();
    void runFixedUpdates();
    void processDestroyQueue();
    void destroyNow(GameObject& g);
    void destroyMany(const std::vector<GameObject*>& tops);
    void destroyComponentNow(Component& c);
    void addToList(std::vector<Behaviour*>& list, std::int32_t& index, Behaviour* b);
    void removeFromList(std::vector<Behaviour*>& list, std::int32_t& index);
    void addLive(Behaviour& b);
    static void removeLive(Behaviour& b);
    void compactList(std::vector<Behaviour*>& list, bool fixed);
    void reparent(Transform& t, Transform* parent);
    void noteMoved(Transform& t, std::uint8_t channels);

    EngineConfig config_;
    bool abandoned_ = false;
    const Registry* registry_;
    detail::ObjectTable table_;
    detail::ObjectTable* previousTable_ = nullptr;
    Engine* previous_ = nullptr;
    static inline Engine* current_ = nullptr;

    Log log_;
    Input input_;
    Random random_;
    Time time_;
    Assets assets_;
    Scheduler scheduler_;
    std::unique_ptr<SavedStore> store_;
    std::unique_ptr<SceneManager> scenes_;

    // Declared before the objects: a behaviour freed with them leaves its list.
    std::unordered_map<std::type_index, std::vector<Behaviour*>> liveByType_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> persistentRoots_;
    std::vector<GameObject*> activeRoots_;
    int activeScene_ = 2;
    int nextScene_ = 3;
    std::uint64_t sceneLoads_ = 0;

    std::vector<Ref<Behaviour>> pendingStarts_;
    std::vector<Behaviour*> updaters_;
    std::vector<Behaviour*> fixedUpdaters_;
    bool updatersDirty_ = false;
    bool fixedDirty_ = false;
    double physicsAccumulator_ = 0;

    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    bool objectsDirty_ = false;
    std::uint64_t arrangement_ = 1;

    std::mutex mainThreadMutex_;
    std::vector<std::function<void()>> mainThreadQueue_;

    std::vector<std::unique_ptr<System>> systems_;
    std::uint8_t moveChannels_ = 0;         // bits handed out by openMoveWatch
    std::vector<Ref<Transform>> moved_[8];  // per channel, taken by takeMoved
    std::map<std::type_index, System*> systemIndex_;
    std::map<std::type_index, std::unique_ptr<LocalBase>> locals_;
};

// ---- what scripts call ----
inline Input& input() {
    return Engine::current().input();
}
inline Time& time() {
    return Engine::current().time();
}
inline Log& log() {
    return Engine::current().log();
}
inline Random& random() {
    return Engine::current().random();
}
inline SavedStore& store() {
    return Engine::current().store();
}
inline Assets& assets() {
    return Engine::current().assets();
}
inline void debugLog(std::string_view text) {
    Engine::current().log().debug(text);
}
inline void logWarning(std::string_view text) {
    Engine::current().log().warning(text);
}
inline void logError(std::string_view text) {
    Engine::current().log().error(text);
}
inline void destroy(GameObject& g, double delay = 0) {
    Engine::current().destroy(g, delay);
}
inline GameObject& instantiate(const GameObject& g, Transform* parent = nullptr) {
    return Engine::current().instantiate(g, parent);
}
inline GameObject* findWithTag(std::string_view tag) {
    return Engine::current().findWithTag(tag);
}

// Checked access into scene-supplied or stored-index data: an index out of range throws
// with a message naming the array, the index and where the index came from; the engine's
// fault guard logs it and the frame goes on.
class IndexOutOfRange : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};
[[noreturn]] void throwIndexOutOfRange(std::string_view array, long long index, std::size_t size, std::string_view source);

template <class V>
auto& at(V& v, long long index, std::string_view array, std::string_view source = {}) {
    if (index < 0 || static_cast<std::size_t>(index) >= v.size())
        throwIndexOutOfRange(array, index, v.size(), source);
    return v[static_cast<std::size_t>(index)];
}

}  // namespace engine
