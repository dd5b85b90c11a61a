// The engine, by section: construction and the current engine; the frame (clocks, fixed
// steps, starts, updates, sequences, main-thread callbacks, scene change, destruction,
// store write-out) and the behaviour lists it walks; the lifecycle (bringing behaviours
// live and offline as objects and components switch on and off); objects (creation,
// parents, persistence, destruction, unloading scenes, finding by tag, path or type);
// copies (instantiate and resources); small helpers.
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"

namespace engine {

namespace {
// Bounds the catch-up after a long frame. With a fixed step of 0.02, 16 steps cover 0.32 s of
// scaled time; in a frame of 1 s the other 0.68 s is dropped by frame(), so slow physics cannot
// make each following frame longer still.
constexpr int kMaxPhysicsStepsPerFrame = 16;
// Hooks can queue more of the work that is being drained: a start that creates behaviours, an
// onDestroy that creates or destroys objects. Each such loop gives up after this many rounds, so
// hooks that keep feeding each other cannot hang the engine. Starts and destructions left over
// stay queued for the next frame.
constexpr int kMaxCascadeRounds = 64;
}  // namespace

// The new engine puts itself and its object table in place as the current ones before it builds
// the store and the scene manager, and remembers those it displaced. The destructor puts them
// back, so engines that overlap must end in the reverse order of their construction.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)), registry_(&Registry::global()), random_(config_.seed), scheduler_(*this) {
    previous_ = current_;
    current_ = this;
    previousTable_ = detail::ObjectTable::current;
    detail::ObjectTable::current = &table_;
    log_.setEcho(config_.echoLog);
    registry_->resetStatics();
    if (config_.dataDir)
        store_ = std::make_unique<SavedStore>(log_, *config_.dataDir);
    else
        store_ = std::make_unique<SavedStore>(log_);
    // The error code overload keeps a missing assets folder from throwing: the engine then simply
    // starts with no assets loaded from there. Problems within the folder are logged one by one
    // and do not stop construction.
    std::error_code ec;
    if (std::filesystem::is_directory(config_.contentDir / "assets", ec))
        for (const auto& problem : assets_.loadDirectory(config_.contentDir / "assets")) log_.error(problem);
    scenes_ = std::make_unique<SceneManager>(*this, config_.contentDir, config_.buildList);
}

// Makes the destructor behave as if the process had died: destroyMany then skips onDisable and
// onDestroy, though the objects are still taken off every list and freed.
void Engine::abandon() {
    abandoned_ = true;
    if (store_)
        store_->abandon();
}

Engine::~Engine() {
    // Quitting: every object goes the way of a scene unload, then the store is closed.
    for (int round = 0; round < kMaxCascadeRounds && !objects_.empty(); ++round) {
        // Objects created by onDestroy hooks while quitting go in the next round.
        std::vector<GameObject*> all = roots();
        // Objects made with asRoot false and not attached to a parent are in no root list. When
        // the roots have run out but objects remain, they are taken straight from the owning list.
        if (all.empty())
            for (auto& o : objects_) all.push_back(o.get());
        destroyMany(all);
    }
    // Systems go only after the objects, because destroyMany tells each system about each object
    // it destroys. The store is closed later still, so it is there while the hooks run.
    systems_.clear();
    systemIndex_.clear();
    scenes_.reset();
    locals_.clear();
    if (store_)
        store_->close();
    store_.reset();
    current_ = previous_;
    detail::ObjectTable::current = previousTable_;
}

Engine& Engine::current() {
    if (!current_)
        throw std::logic_error("no engine is running");
    return *current_;
}

// Gives an object its place in the table: a freed slot if there is one, else a new one at the end.
// The serial is fresh even when the slot is reused, so the pair of slot and serial tells the new
// object from the one that had the slot before.
void Engine::registerObject(Object& o) {
    std::uint32_t slot;
    if (!table_.freeSlots.empty()) {
        slot = table_.freeSlots.back();
        table_.freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(table_.slots.size());
        table_.slots.emplace_back();
    }
    table_.slots[slot] = {&o, detail::ObjectTable::nextSerial++};
    o.slot_ = slot;
    o.serial_ = table_.slots[slot].serial;
}

void Engine::unregisterObject(Object& o) {
    // The serial must match as well as the slot number. Otherwise an object that is no longer the
    // slot's occupant would clear the entry of the one that is, and put a slot in use on the free
    // list.
    if (o.slot_ < table_.slots.size() && table_.slots[o.slot_].serial == o.serial_) {
        table_.slots[o.slot_] = {};
        table_.freeSlots.push_back(o.slot_);
    }
}

// ---------------------------------------------------------------- the frame

void Engine::frame(double realSeconds) {
    if (realSeconds < 0)
        realSeconds = 0;
    // 1. clocks
    time_.unscaledDeltaTime = realSeconds;
    time_.unscaledTime += realSeconds;
    // A negative time scale counts as 0, so scaled time can stand still but not run backwards.
    // Unscaled time goes on regardless.
    double scaled = realSeconds * std::max(0.0, time_.timeScale);
    time_.deltaTime = scaled;
    time_.time += scaled;
    ++time_.frameCount;

    // 2. physics in fixed steps of scaled time
    physicsAccumulator_ += scaled;
    int steps = 0;
    const double step = time_.fixedDeltaTime;
    // Whole steps are taken out of the accumulated time and the rest is carried over: with a step
    // of 0.02 and 0.05 s accumulated, two steps run and 0.01 s waits for the next frame. The 1e-9
    // lets a step run when rounding has left the sum a hair short of it.
    while (physicsAccumulator_ + 1e-9 >= step && steps < kMaxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= step;
        ++steps;
        // Fixed updates read the step as their deltaTime. The frame's own value is put back after
        // the loop, before starts and updates run.
        time_.deltaTime = step;
        runFixedUpdates();
        // Walked by index with the size read each time, so a system added during a step does not
        // break the loop. The other walks over the systems in this method do the same.
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->fixedStep(step);
    }
    // Reaching the cap throws away what is left in the accumulator. Kept, it would make the next
    // frames run at the cap too.
    if (steps == kMaxPhysicsStepsPerFrame)
        physicsAccumulator_ = 0;
    time_.deltaTime = scaled;

    // 3. starts, then updates
    runStarts();
    runUpdates();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterUpdate();

    // 4. sequences and delayed calls
    scheduler_.runDue(time_);

    // 5. main-thread callbacks of services
    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard lock(mainThreadMutex_);
        // The queue is emptied under the lock but its callbacks run after the lock is let go. A
        // callback may therefore call postToMainThread itself, and what it posts runs in the next
        // frame.
        callbacks.swap(mainThreadQueue_);
    }
    for (auto& f : callbacks) guard(nullptr, "main-thread callback", f);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->serviceStep();

    // 6. scene change
    scenes_->step();

    // 7. destruction, then the store's write-out
    processDestroyQueue();
    // The store's step follows the destruction, so what onDestroy hooks did to the store this
    // frame is already there. Input ends its frame last, after everything above that could read
    // it.
    store_->endOfFrame();
    input_.endFrame();
}

// Rounds to a whole number of frames, so the time simulated may differ from the time asked: 1 s in
// frames of 0.3 s is 3.33, hence 3 frames and 0.9 s. frameSeconds must not be zero.
void Engine::runFor(double seconds, double frameSeconds) {
    long long n = std::llround(seconds / frameSeconds);
    for (long long i = 0; i < n; ++i) frame(frameSeconds);
}

void Engine::runFrames(int n, double frameSeconds) {
    for (int i = 0; i < n; ++i) frame(frameSeconds);
}

// Runs start once for each behaviour, before its first update. Each round swaps the queue out,
// since a start may bring more behaviours live; those are started in a next round of the same
// frame and can still get their update in it.
void Engine::runStarts() {
    for (int round = 0; round < kMaxCascadeRounds && !pendingStarts_.empty(); ++round) {
        std::vector<Ref<Behaviour>> batch;
        batch.swap(pendingStarts_);
        for (auto& r : batch) {
            Behaviour* b = r.get();
            if (!b)
                continue;
            // Cleared even when the behaviour is skipped below. One that went offline while it
            // waited is then queued again by bringLive when it next comes live.
            b->startQueued_ = false;
            if (!b->live_ || b->started_)
                continue;
            b->started_ = true;
            guard(b, "start", [b] { b->start(); });
            // start may have switched its own behaviour off, so live_ is looked at again. Entering
            // the update lists only here is what keeps update and fixedUpdate from running before
            // start.
            if (b->live_) {
                if (b->hooks_ & detail::kHasUpdate)
                    addToList(updaters_, b->updateIndex_, b);
                if (b->hooks_ & detail::kHasFixedUpdate)
                    addToList(fixedUpdaters_, b->fixedIndex_, b);
            }
        }
    }
}

// The list can change under the walk. A behaviour going offline leaves a null in its slot and one
// coming live is appended, so the indices of the others hold; the nulls are squeezed out after the
// loop. A throwing update is reported and the next behaviour still runs.
void Engine::runUpdates() {
    for (std::size_t i = 0; i < updaters_.size(); ++i) {
        Behaviour* b = updaters_[i];
        if (!b)
            continue;
        try {
            b->update();
        } catch (const std::exception& e) {
            reportFault(b, "update", e.what());
        } catch (...) {
            reportFault(b, "update", "unknown exception");
        }
    }
    if (updatersDirty_)
        compactList(updaters_, false);
}

void Engine::runFixedUpdates() {
    for (std::size_t i = 0; i < fixedUpdaters_.size(); ++i) {
        Behaviour* b = fixedUpdaters_[i];
        if (!b)
            continue;
        guard(b, "fixedUpdate", [b] { b->fixedUpdate(); });
    }
    if (fixedDirty_)
        compactList(fixedUpdaters_, true);
}

// The index held by the behaviour is both its place in the list and the mark that it is in it,
// with -1 for absent. A second add therefore does nothing.
void Engine::addToList(std::vector<Behaviour*>& list, std::int32_t& index, Behaviour* b) {
    if (index >= 0)
        return;
    index = static_cast<std::int32_t>(list.size());
    list.push_back(b);
}

// Leaves a null and marks the list dirty without erasing, because the caller may be a hook run
// from the walk over this very list. takeOffline calls this for both lists, so a behaviour that is
// not in one is simply passed over.
void Engine::removeFromList(std::vector<Behaviour*>& list, std::int32_t& index) {
    if (index < 0)
        return;
    list[static_cast<std::size_t>(index)] = nullptr;
    index = -1;
    (&list == &updaters_ ? updatersDirty_ : fixedDirty_) = true;
}

void Engine::addLive(Behaviour& b) {
    if (b.liveList_)
        return;
    // Filed under the registered exact type if there is one, otherwise under the C++ type. The
    // behaviour keeps a pointer to the list and its slot in it, so that removeLive needs no
    // search.
    std::vector<Behaviour*>& list = liveByType_[b.exactType_ ? std::type_index(*b.exactType_) : std::type_index(typeid(b))];
    b.liveSlot_ = static_cast<std::int32_t>(list.size());
    b.liveList_ = &list;
    list.push_back(&b);
}

// The last of the list takes the place of the one leaving.
void Engine::removeLive(Behaviour& b) {
    std::vector<Behaviour*>* list = b.liveList_;
    if (!list)
        return;
    const auto slot = static_cast<std::size_t>(b.liveSlot_);
    Behaviour* last = list->back();
    (*list)[slot] = last;
    // When b is itself the last, this writes b's own slot, which is why b's fields are cleared
    // only after the pop. With [A, B, C], removing A gives [C, B] and C gets slot 0, so the list
    // does not keep its order.
    last->liveSlot_ = static_cast<std::int32_t>(slot);
    list->pop_back();
    b.liveList_ = nullptr;
    b.liveSlot_ = -1;
}

// Closes the gaps while keeping the order, and gives each behaviour its new index: [A, null, B]
// becomes [A, B] and B's index goes from 2 to 1. It must not run during a walk over the list, as
// entries would shift under the loop.
void Engine::compactList(std::vector<Behaviour*>& list, bool fixed) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!b)
            continue;
        (fixed ? b->fixedIndex_ : b->updateIndex_) = static_cast<std::int32_t>(out);
        list[out++] = b;
    }
    list.resize(out);
    (fixed ? fixedDirty_ : updatersDirty_) = false;
}

void Engine::reportFault(const Component* c, std::string_view what, std::string_view message) {
    if (c)
        log_.error(fmt::format("fault in {} of {} on {}: {}", what, c->typeName(), c->gameObject().path(), message));
    else
        log_.error(fmt::format("fault in {}: {}", what, message));
}

void Engine::postToMainThread(std::function<void()> f) {
    std::lock_guard lock(mainThreadMutex_);
    mainThreadQueue_.push_back(std::move(f));
}

// ---------------------------------------------------------------- lifecycle

void Engine::bringLive(Behaviour& b) {
    // awake runs once, and before the enabled check, so a disabled component on an active object
    // is awoken too. The flag is set before the hook, which keeps a nested call from running awake
    // again.
    if (!b.awoken_) {
        b.awoken_ = true;
        guard(&b, "awake", [&b] { b.awake(); });
    }
    // Looked at after awake, since that hook may have disabled the behaviour, deactivated its
    // object or, through a nested call, already brought it live.
    if (!b.enabled_ || b.live_ || !b.gameObject().activeInHierarchy_)
        return;
    b.live_ = true;
    addLive(b);
    // One that has already started goes straight back to its update lists. Otherwise it is queued
    // for start, and startQueued_ keeps it from being queued twice when it goes off and on again
    // before runStarts.
    if (b.started_) {
        if (b.hooks_ & detail::kHasUpdate)
            addToList(updaters_, b.updateIndex_, &b);
        if (b.hooks_ & detail::kHasFixedUpdate)
            addToList(fixedUpdaters_, b.fixedIndex_, &b);
    } else if (!b.startQueued_) {
        b.startQueued_ = true;
        pendingStarts_.emplace_back(&b);
    }
    guard(&b, "onEnable", [&b] { b.onEnable(); });
}

void Engine::takeOffline(Behaviour& b) {
    if (!b.live_)
        return;
    // The state is settled before onDisable runs, so a hook that comes back here for the same
    // behaviour returns at the first check.
    b.live_ = false;
    removeLive(b);
    removeFromList(updaters_, b.updateIndex_);
    removeFromList(fixedUpdaters_, b.fixedIndex_);
    guard(&b, "onDisable", [&b] { b.onDisable(); });
}

void Engine::enabledChanged(Behaviour& b) {
    ++arrangement_;
    GameObject& g = b.gameObject();
    if (b.enabled_) {
        // A behaviour not yet awoken is left alone: it is being assembled or its object has not
        // been active, and activateCreated or activeChanged brings it live later.
        if (g.activeInHierarchy_ && b.awoken_)
            bringLive(b);
    } else {
        takeOffline(b);
    }
}

void Engine::componentAdded(GameObject& g, Component& c) {
    ++arrangement_;
    if (!g.activeInHierarchy_)
        return;
    if (auto* b = dynamic_cast<Behaviour*>(&c))
        bringLive(*b);
}

void Engine::collectSubtree(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (Transform* c : g.transform_->children_) collectSubtree(c->gameObject(), out);
}

void Engine::activeChanged(GameObject& g) {
    Transform* p = g.transform_->parent_;
    // An object is active in the hierarchy when it is switched on itself and its parent is active
    // in the hierarchy. Switching on a child of an inactive parent thus changes nothing yet, and
    // the method returns.
    bool now = g.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (now == g.activeInHierarchy_)
        return;

    // Flags first for the whole subtree, so hooks see a consistent hierarchy.
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{&g};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->activeInHierarchy_ = now;
        changed.push_back(o);
        auto& kids = o->transform_->children_;
        // Children are pushed last to first, so the stack yields them first to last and the hooks
        // run in hierarchy order, parents before children. A child switched off itself is not
        // entered: its subtree is inactive either way.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            GameObject& k = (*it)->gameObject();
            if (k.activeSelf_ && k.activeInHierarchy_ != now)
                stack.push_back(&k);
        }
    }
    // Held by Ref because a hook run for one object can remove another that is still to be
    // visited; its Ref then gives null.
    std::vector<Ref<GameObject>> refs(changed.begin(), changed.end());
    for (auto& r : refs) {
        GameObject* o = r.get();
        // A hook of an earlier object may have switched this one back again. The nested call has
        // then dealt with it, so this older change must not be applied.
        if (!o || o->activeInHierarchy_ != now)
            continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(o->components_[i].get());
            if (!b)
                continue;
            if (now) {
                if (!o->activeInHierarchy_)
                    break;
                bringLive(*b);
            } else {
                // Deactivating the object ends the behaviour's sequences even when the behaviour
                // was already offline. Disabling just the component, through enabledChanged, makes
                // no such call.
                scheduler_.stopAll(*b);
                takeOffline(*b);
            }
        }
    }
}

// Last step for objects assembled without hooks, as instantiate does. The flags of all of them are
// worked out first, each by walking up its parents, and only then does any awake or onEnable run,
// so a hook does not meet a half-activated copy.
void Engine::activateCreated(const std::vector<GameObject*>& created) {
    for (GameObject* o : created) {
        bool active = true;
        for (GameObject* a = o; a; a = a->transform_->parent_ ? &a->transform_->parent_->gameObject() : nullptr)
            if (!a->activeSelf_) {
                active = false;
                break;
            }
        o->activeInHierarchy_ = active;
    }
    std::vector<Ref<GameObject>> refs(created.begin(), created.end());
    for (auto& r : refs) {
        GameObject* o = r.get();
        if (!o)
            continue;
        for (std::size_t i = 0; i < o->components_.size() && o->activeInHierarchy_; ++i)
            if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get()))
                bringLive(*b);
    }
}

// ---------------------------------------------------------------- objects

GameObject& Engine::createInScene(std::string name, int sceneHandle, bool activeSelf, bool asRoot) {
    auto* g = new GameObject(std::move(name), sceneHandle);
    // The object's position in the owning list, which lets destroyMany take it out without a
    // search. It must be kept in step whenever an entry moves.
    g->index_ = objects_.size();
    objects_.emplace_back(g);
    g->activeSelf_ = activeSelf;
    if (asRoot)
        (sceneHandle == kPersistentScene ? persistentRoots_ : activeRoots_).push_back(g);
    return *g;
}

// Links the two without touching the root lists, the scene or the active flags. The child must
// have been created with asRoot false and have no parent yet; otherwise it would be listed in two
// places.
void Engine::attachForLoad(GameObject& child, GameObject& parent) {
    ++arrangement_;
    Transform& t = *child.transform_;
    t.parent_ = parent.transform_;
    parent.transform_->children_.push_back(&t);
    t.markStale();
}

GameObject& Engine::createObject(std::string name, Transform* parent) {
    GameObject& g = createInScene(std::move(name), activeScene_, true);
    if (parent)
        reparent(g.transform(), parent);
    Transform* p = g.transform_->parent_;
    g.activeInHierarchy_ = !p || p->gameObject().activeInHierarchy_;
    return g;
}

// Hands out the lowest free bit of eight: with channels 1 and 2 taken, the caller gets 4. Each bit
// has its own list in moved_.
std::uint8_t Engine::openMoveWatch() {
    for (int i = 0; i < 8; ++i)
        if (const auto bit = static_cast<std::uint8_t>(1u << i); !(moveChannels_ & bit)) {
            moveChannels_ |= bit;
            return bit;
        }
    throw std::logic_error("every move watch of the engine is taken");
}

void Engine::takeMoved(std::uint8_t channel, std::vector<Ref<Transform>>& out) {
    out.clear();
    for (int i = 0; i < 8; ++i)
        if (channel == (1u << i)) {
            // The swap hands over the gathered list and leaves the caller's emptied one in its
            // place, so the memory of both is used again. A channel that is not a single bit
            // matches nothing and gives an empty result.
            out.swap(moved_[i]);
            return;
        }
}

// Files the transform once for each bit set: channels 5 puts it in moved_[0] and moved_[2].
// Watchers thus drain their lists independently of each other.
void Engine::noteMoved(Transform& t, std::uint8_t channels) {
    for (int i = 0; i < 8; ++i)
        if (channels & (1u << i))
            moved_[i].emplace_back(&t);
}

void Engine::reparent(Transform& t, Transform* parent) {
    ++arrangement_;
    GameObject& g = t.gameObject();
    if (t.parent_) {
        auto& kids = t.parent_->children_;
        kids.erase(std::remove(kids.begin(), kids.end(), &t), kids.end());
    } else {
        auto& roots = g.scene_ == kPersistentScene ? persistentRoots_ : activeRoots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &g), roots.end());
    }
    t.parent_ = parent;
    t.markStale();
    // A child takes the scene of its new parent, while an object made a root stays in the scene it
    // was in, so taking one out from under a persistent parent leaves it persistent.
    int scene = parent ? parent->gameObject().scene_ : g.scene_;
    if (parent)
        parent->children_.push_back(&t);
    else
        (scene == kPersistentScene ? persistentRoots_ : activeRoots_).push_back(&g);
    if (scene != g.scene_) {
        std::vector<GameObject*> sub;
        collectSubtree(g, sub);
        for (auto* o : sub) o->scene_ = scene;
    }
    // Objects being assembled by the loader get their flags in activateCreated.
    if (g.activeInHierarchy_ || (parent && parent->gameObject().activeInHierarchy_ && g.activeSelf_))
        activeChanged(g);
}

// Works on the whole tree the object belongs to: its topmost parent moves to the persistent roots,
// and every object below it gets the persistent scene. Making only the object itself persistent
// would let it go down with its parent.
void Engine::dontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.transform().root().gameObject();
    if (root.scene_ == kPersistentScene)
        return;
    activeRoots_.erase(std::remove(activeRoots_.begin(), activeRoots_.end(), &root), activeRoots_.end());
    persistentRoots_.push_back(&root);
    std::vector<GameObject*> sub;
    collectSubtree(root, sub);
    for (auto* o : sub) o->scene_ = kPersistentScene;
}

// Destruction is put off to the end of the frame, so the object stays usable by the code that runs
// until then. The flag makes repeated calls within a frame harmless.
void Engine::destroy(GameObject& object, double delaySeconds) {
    if (delaySeconds > 0) {
        scheduler_.destroyLater(object, delaySeconds);
        return;
    }
    if (object.destroyQueued_)
        return;
    object.destroyQueued_ = true;
    destroyQueue_.emplace_back(&object);
}

void Engine::destroy(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        log_.error("the transform of " + component.gameObject().path() + " cannot be destroyed; destroy the object instead");
        return;
    }
    // A component may be queued twice. The first entry destroys it and the Ref of the second then
    // gives null.
    componentDestroyQueue_.emplace_back(&component);
}

// Components go before objects in each round. The queues are swapped out first because the hooks
// may queue more, which the next round takes.
void Engine::processDestroyQueue() {
    for (int round = 0; round < kMaxCascadeRounds && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
        std::vector<Ref<Component>> comps;
        comps.swap(componentDestroyQueue_);
        for (auto& r : comps)
            if (Component* c = r.get())
                destroyComponentNow(*c);
        std::vector<Ref<GameObject>> objs;
        objs.swap(destroyQueue_);
        for (auto& r : objs)
            if (GameObject* g = r.get())
                destroyNow(*g);
    }
}

void Engine::destroyComponentNow(Component& c) {
    GameObject& g = c.gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        scheduler_.stopAll(*b);
        scheduler_.cancelInvokes(*b);
        takeOffline(*b);
        if (b->awoken_)
            guard(b, "onDestroy", [b] { b->onDestroy(); });
    }
    auto& comps = g.components_;
    // Searched for only after the hooks have run, since they may have added or removed components
    // and moved this one. The erase frees the component.
    auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != comps.end())
        comps.erase(it);
    ++arrangement_;
}

void Engine::destroyNow(GameObject& g) {
    destroyMany({&g});
}

// Runs in passes over the doomed trees: hooks first, then word to the systems, then unlinking,
// then freeing. Nothing is freed before all hooks have run, so an onDestroy can still reach the
// other objects that are going with it.
void Engine::destroyMany(const std::vector<GameObject*>& tops) {
    std::vector<GameObject*> sub;
    for (GameObject* t : tops)
        if (!t->dying_)
            collectSubtree(*t, sub);
    std::vector<Ref<GameObject>> refs(sub.begin(), sub.end());
    // Marks the whole set before any hook runs. A hook that calls destroy on one of these objects
    // then queues nothing, and a nested destroyMany passes them over.
    for (auto* o : sub) o->destroyQueued_ = o->dying_ = true;
    // Sequences and delayed calls end, then onDisable parents first, then onDestroy.
    for (auto& r : refs)
        if (GameObject* o = r.get())
            for (std::size_t i = 0; i < o->components_.size(); ++i)
                if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get())) {
                    scheduler_.stopAll(*b);
                    scheduler_.cancelInvokes(*b);
                    if (abandoned_) {
                        // The list upkeep of takeOffline without its onDisable hook. It is still
                        // needed, as the lists would otherwise keep pointers to freed behaviours.
                        b->live_ = false;
                        removeLive(*b);
                        removeFromList(updaters_, b->updateIndex_);
                        removeFromList(fixedUpdaters_, b->fixedIndex_);
                    } else {
                        takeOffline(*b);
                    }
                }
    for (auto& r : refs)
        if (GameObject* o = r.get(); o && !abandoned_)
            for (std::size_t i = 0; i < o->components_.size(); ++i)
                if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get()); b && b->awoken_)
                    guard(b, "onDestroy", [b] { b->onDestroy(); });
    for (auto& r : refs)
        if (GameObject* o = r.get())
            for (auto& s : systems_) s->objectDestroyed(*o);

    // Detach everything doomed in one pass over each list it sits in. Hooks may have
    // moved objects around, so look at where each one is now.
    bool fromActive = false, fromPersistent = false;
    for (auto& r : refs) {
        GameObject* o = r.get();
        if (!o)
            continue;
        Transform* p = o->transform_->parent_;
        if (!p)
            (o->scene_ == kPersistentScene ? fromPersistent : fromActive) = true;
        else if (!p->gameObject().dying_)
            std::erase_if(p->children_, [](Transform* t) { return t->gameObject().dying_; });
        // Live children parented under a dying object by a hook become roots.
        for (Transform* k : o->transform_->children_)
            if (!k->gameObject().dying_) {
                // The child outlives its parent, so it must not keep a pointer to it. Its scene
                // decides which root list takes it.
                k->parent_ = nullptr;
                k->markStale();
                (k->gameObject().scene_ == kPersistentScene ? persistentRoots_ : activeRoots_).push_back(&k->gameObject());
            }
    }
    if (fromActive)
        std::erase_if(activeRoots_, [](GameObject* g) { return g->dying_; });
    if (fromPersistent)
        std::erase_if(persistentRoots_, [](GameObject* g) { return g->dying_; });

    // Children before parents.
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        GameObject* o = it->get();
        if (!o)
            continue;
        // Links are cut before the object is freed, so that neither side is left pointing at the
        // other.
        o->transform_->children_.clear();
        o->transform_->parent_ = nullptr;
        std::size_t at = o->index_;
        // The last object fills the gap: of five objects, removing index 1 moves the one at 4 to
        // index 1 and updates its index_. The doomed one is held apart and freed only when the
        // list is consistent again.
        std::unique_ptr<GameObject> doomed = std::move(objects_[at]);
        if (at + 1 != objects_.size()) {
            objects_[at] = std::move(objects_.back());
            objects_[at]->index_ = at;
        }
        objects_.pop_back();
        doomed.reset();
    }
    ++arrangement_;
}

void Engine::unloadScene(int handle) {
    for (auto& s : systems_) s->sceneUnloading();
    // Anything the hooks create in the dying scene goes too.
    for (int round = 0; round < kMaxCascadeRounds && !sceneRoots(handle).empty(); ++round) destroyMany(sceneRoots(handle));
    // Drops queue entries whose objects went with the scene. Those still alive, such as persistent
    // ones, stay queued.
    destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(), [](const auto& r) { return !r; }),
                        destroyQueue_.end());
}

// Returns a copy, which unloadScene relies on: destroyMany edits the root lists while it works
// through the objects given to it.
std::vector<GameObject*> Engine::sceneRoots(int handle) const {
    if (handle == kPersistentScene)
        return persistentRoots_;
    std::vector<GameObject*> out;
    for (auto* g : activeRoots_)
        if (g->scene_ == handle)
            out.push_back(g);
    return out;
}

// Active roots come before persistent ones, so of two equal matches the searches below find the
// one outside the persistent scene.
std::vector<GameObject*> Engine::roots() const {
    std::vector<GameObject*> out = activeRoots_;
    out.insert(out.end(), persistentRoots_.begin(), persistentRoots_.end());
    return out;
}

namespace {
bool visit(GameObject& g, const std::function<bool(GameObject&)>& f) {
    if (!f(g))
        return false;
    // By index, read afresh each time: a callback that adds or takes away children while
    // the walk is under way shifts what comes next but never leaves it reading freed room.
    const Transform& t = g.transform();
    for (std::size_t i = 0; i < t.children().size(); ++i)
        if (!visit(t.children()[i]->gameObject(), f))
            return false;
    return true;
}
}  // namespace

// Visits inactive objects too, parents before children. When f answers false the whole walk ends,
// not just the current subtree.
void Engine::forEachObject(const std::function<bool(GameObject&)>& f) const {
    for (GameObject* r : roots())
        if (!visit(*r, f))
            return;
}

namespace {
// Depth first over the objects active in the hierarchy, in hierarchy order: an inactive
// object's children are inactive too, so its subtree is passed over whole.
template <class F>
bool visitActive(GameObject& g, F& f) {
    if (!g.activeInHierarchy())
        return true;
    if (!f(g))
        return false;
    const Transform& t = g.transform();
    for (std::size_t i = 0; i < t.children().size(); ++i)
        if (!visitActive(t.children()[i]->gameObject(), f))
            return false;
    return true;
}
}  // namespace

GameObject* Engine::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    auto look = [&](GameObject& g) {
        if (g.tag == tag)
            found = &g;
        return !found;
    };
    for (GameObject* r : roots())
        if (!visitActive(*r, look))
            break;
    return found;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto look = [&](GameObject& g) {
        if (g.tag == tag)
            out.push_back(&g);
        return true;
    };
    for (GameObject* r : roots()) visitActive(*r, look);
    return out;
}

namespace {
// Matches one name per level and tries every sibling with that name. For "Level/Door" with two
// roots called Level, the second is searched when the first has no Door. The last name in the path
// gives the result.
GameObject* findPath(const std::vector<Transform*>& level, std::string_view rest) {
    auto slash = rest.find('/');
    std::string_view head = rest.substr(0, slash);
    for (Transform* t : level) {
        if (t->gameObject().name != head)
            continue;
        if (slash == std::string_view::npos)
            return &t->gameObject();
        if (GameObject* g = findPath(t->children(), rest.substr(slash + 1)))
            return g;
    }
    return nullptr;
}
}  // namespace

// Always starts at the roots, with or without a leading slash, and finds inactive objects as well,
// unlike the search by tag.
GameObject* Engine::findByPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    if (path.empty())
        return nullptr;
    std::vector<Transform*> level;
    for (GameObject* r : roots()) level.push_back(&r->transform());
    return findPath(level, path);
}

// Prefers a component on an active object and stops at the first one. Only when there is none does
// it fall back to the first match on an inactive object. Whether the component itself is enabled
// plays no part.
Component* Engine::findFirst(const TypeInfo& type) const {
    Component* firstActive = nullptr;
    Component* firstAny = nullptr;
    forEachObject([&](GameObject& g) {
        for (const auto& c : g.components()) {
            if (!type.isInstance(*c))
                continue;
            if (!firstAny)
                firstAny = c.get();
            if (g.activeInHierarchy()) {
                firstActive = c.get();
                return false;
            }
        }
        return true;
    });
    return firstActive ? firstActive : firstAny;
}

// ---------------------------------------------------------------- copies

namespace {
// Redirects references between the copied objects to their copies. A reference to anything outside
// the copied tree is not in the map and comes back unchanged, so the copy shares that object with
// the original.
struct CloneMap final : CopyMap {
    std::map<const Object*, Object*> map;
    Object* remap(Object* original) const override {
        auto it = map.find(original);
        return it == map.end() ? original : it->second;
    }
};
}  // namespace

GameObject& Engine::instantiate(const GameObject& original, Transform* parent) {
    // The list is complete before any copy is made, so copying an object under itself does not go
    // on to copy the copy. Parents come before their children in it, which the lookup of the
    // copied parent below needs.
    std::vector<GameObject*> orig;
    collectSubtree(const_cast<GameObject&>(original), orig);
    CloneMap map;
    std::vector<GameObject*> created;
    std::vector<std::pair<Component*, const Component*>> pairs;
    for (GameObject* o : orig) {
        GameObject& c = createInScene(o == &original ? o->name + "(Clone)" : o->name, activeScene_, o->activeSelf_,
                                      o == &original && !parent);
        c.tag = o->tag;
        c.layer = o->layer;
        map.map[o] = &c;
        map.map[o->transform_] = c.transform_;
        Transform& ct = *c.transform_;
        const Transform& ot = *o->transform_;
        ct.localPosition_ = ot.localPosition_;
        ct.localRotation_ = ot.localRotation_;
        ct.localScale_ = ot.localScale_;
        ct.markStale();
        if (o != &original) {
            // Attach under the copied parent without running any hooks yet.
            auto* cp = static_cast<Transform*>(map.map.at(ot.parent_));
            ct.parent_ = cp;
            cp->children_.push_back(&ct);
            ct.markStale();
        }
        for (const auto& comp : o->components_) {
            if (dynamic_cast<Transform*>(comp.get()))
                continue;
            const TypeInfo* type = comp->type_;
            if (!type || !type->create) {
                log_.warning(
                    fmt::format("copy of {}: component {} is not registered and was left out", o->path(), comp->typeName()));
                continue;
            }
            Component& nc = c.addComponent(*type);
            // Set directly and not through enabledChanged, since no hook may run until the fields
            // are copied and activateCreated is reached.
            if (auto* ob = dynamic_cast<const Behaviour*>(comp.get()))
                static_cast<Behaviour&>(nc).enabled_ = ob->enabled_;
            map.map[comp.get()] = &nc;
            pairs.emplace_back(&nc, comp.get());
        }
        created.push_back(&c);
    }
    // A second pass, because a field can refer to an object or component copied later than its
    // owner; by now the map holds all of them. Static fields belong to the type, so there is
    // nothing to copy for them.
    for (auto& [dst, src] : pairs)
        for (const FieldInfo* f : dst->type_->allFields())
            if (!f->isStatic)
                f->copy(static_cast<void*>(dst), static_cast<const void*>(src), map);

    GameObject& root = *created.front();
    if (parent) {
        // Under a given parent the copy keeps the original's local values and so sits relative to
        // that parent. Without one it takes the original's world position and rotation, which
        // matters when the original itself has a parent.
        root.transform_->parent_ = parent;
        parent->children_.push_back(root.transform_);
        root.transform_->markStale();
        for (auto* o : created) o->scene_ = parent->gameObject().scene_;
    } else {
        root.transform_->setPosition(original.transform_->position());
        root.transform_->setRotation(original.transform_->rotation());
    }
    ++arrangement_;
    // Last, so that awake and onEnable see the copied fields, the final parent and the final
    // position.
    activateCreated(created);
    return root;
}

GameObject* Engine::instantiateResource(std::string_view name) {
    return scenes_->instantiateResource(name);
}

// ---------------------------------------------------------------- helpers

void throwIndexOutOfRange(std::string_view array, long long index, std::size_t size, std::string_view source) {
    if (source.empty())
        throw IndexOutOfRange(fmt::format("index {} is outside {} (size {})", index, array, size));
    throw IndexOutOfRange(fmt::format("{} = {} is outside {} (size {})", source, index, array, size));
}

}  // namespace engine
