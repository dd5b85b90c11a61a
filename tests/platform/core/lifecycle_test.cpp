/*
 * Runs components whose hooks append to one shared event list and compares that list with the
 * exact order expected after loads, activations, destruction and frames. Tests build objects in
 * code or from scene text, step the engine with frames or runFor, and drain the list with take(),
 * so an expectation covers what happened since the last drain. Scene text names components by
 * registered type name, so file-level objects register the types before the tests run. Later tests
 * use the same fixture for references, static fields, copies, key edges and tag lookups.
 */
#include <string>
#include <vector>

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Shared by the probes of a test and not owned by an engine, so it can still be read after the
// engine is gone.
std::vector<std::string> g_events;
std::string g_nextLabel;  // label of the next probe made in code (awake runs inside addComponent)

// Records every hook as "<name>.<hook>".
class Probe : public Behaviour {
public:
    // Filled in while the probe is constructed, because a label assigned after addComponent
    // returns would come too late for the awake event. A label in scene text replaces it through
    // the described field.
    std::string label = g_nextLabel;
    bool deactivateSelfOnAwake = false;
    static void describe(TypeBuilder<Probe>& t) { t.field("label", &Probe::label); }
    void note(const char* hook) { g_events.push_back(label + "." + hook); }
    void awake() override {
        note("awake");
        if (deactivateSelfOnAwake)
            gameObject().setActive(false);
    }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
};

// Counts before it throws, so the counter shows that the hook is called again in later frames and
// is not switched off after its first fault.
class Thrower : public Behaviour {
public:
    int updates = 0;
    void update() override {
        ++updates;
        throw std::runtime_error("boom");
    }
};

// The constructor of the object declared here runs during static initialisation, so both names are
// known before a test loads a scene that uses them.
struct Registered {
    Registered() {
        Registry::global().add<Probe>("LifecycleProbe");
        Registry::global().add<Thrower>("LifecycleThrower");
    }
} registered;

class LifecycleTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
    // The label has to be in g_nextLabel before addComponent, which constructs the probe and may
    // run its awake before returning.
    Probe& probe(GameObject& g, std::string label) {
        g_nextLabel = std::move(label);
        return g.addComponent<Probe>();
    }
    // Hands over the events so far and leaves the list empty in one step, so the next expectation
    // starts clean.
    std::vector<std::string> take() { return std::exchange(g_events, {}); }
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, SceneLoadAwakesActiveObjectsInFileOrderAndStartsBeforeFirstUpdate) {
    auto problems = loadText(R"({"format":1,"objects":[
        {"id":"a","components":[{"type":"LifecycleProbe","label":"a1"},{"type":"LifecycleProbe","label":"a2"}]},
        {"id":"off","active":false,"components":[{"type":"LifecycleProbe","label":"off"}]},
        {"id":"child","parent":"off","components":[{"type":"LifecycleProbe","label":"child"}]},
        {"id":"b","components":[{"type":"LifecycleProbe","label":"b","enabled":false}]}]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    // Each component awake then onEnable; inactive objects wait; disabled ones only awake.
    EXPECT_EQ(take(), (V{"a1.awake", "a1.onEnable", "a2.awake", "a2.onEnable", "b.awake"}));
    frames(1);
    EXPECT_EQ(take(), (V{"a1.start", "a2.start", "a1.update", "a2.update"}));

    // First activation of an inactive parent brings the child too, parents first.
    e().findByPath("/off")->setActive(true);
    EXPECT_EQ(take(), (V{"off.awake", "off.onEnable", "child.awake", "child.onEnable"}));
    frames(1);
    // The two new starts come ahead of the whole round of updates, also ahead of those of a1 and
    // a2, which started in an earlier frame.
    EXPECT_EQ(take(), (V{"off.start", "child.start", "a1.update", "a2.update", "off.update", "child.update"}));

    e().findByPath("/off")->setActive(false);
    EXPECT_EQ(take(), (V{"off.onDisable", "child.onDisable"}));
    e().findByPath("/off")->setActive(true);
    EXPECT_EQ(take(), (V{"off.onEnable", "child.onEnable"}));  // no second awake or start
    frames(1);
    EXPECT_EQ(take(), (V{"a1.update", "a2.update", "off.update", "child.update"}));
}

TEST_F(LifecycleTest, EnablingRunsStartOnceAndDisablingStopsUpdates) {
    auto& g = object();
    auto& p = probe(g, "p");
    EXPECT_EQ(take(), (V{"p.awake", "p.onEnable"}));
    p.setEnabled(false);
    frames(1);
    EXPECT_EQ(take(), (V{"p.onDisable"}));  // disabled before its first frame: no start yet
    p.setEnabled(true);
    frames(2);
    // Two frames give one start and two updates: the start put off by the early disabling runs in
    // the first frame after enabling.
    EXPECT_EQ(take(), (V{"p.onEnable", "p.start", "p.update", "p.update"}));
}

TEST_F(LifecycleTest, AwakeThatDeactivatesItsObjectSkipsOnEnable) {
    auto& g = object();
    // Switched off before the probe is added, which holds awake back until the flag below is set.
    // On an active object awake would already have run inside addComponent.
    g.setActive(false);
    auto& p = probe(g, "p");
    p.deactivateSelfOnAwake = true;
    g.setActive(true);
    EXPECT_EQ(take(), (V{"p.awake"}));
    EXPECT_FALSE(g.activeInHierarchy());
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameChildrenIncluded) {
    auto& parent = object("parent");
    auto& child = object("child", &parent);
    probe(parent, "parent");
    probe(child, "child");
    frames(1);
    // Drops the awake, enable, start and first update events, so the list compared below holds the
    // destroying frame alone.
    take();
    Ref<GameObject> parentRef(parent), childRef(child);
    e().destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    frames(1);
    // The doomed objects still get their update in this frame. Then the whole hierarchy is
    // disabled, parent first, before the first onDestroy runs.
    EXPECT_EQ(take(),
              (V{"parent.update", "child.update", "parent.onDisable", "child.onDisable", "parent.onDestroy", "child.onDestroy"}));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(parentRef.get(), nullptr);
    // A dead reference answers null through get() but throws when it is followed with the arrow.
    EXPECT_THROW((void)parentRef->name, MissingReference);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsScaledTime) {
    auto& g = object();
    Ref<GameObject> ref(g);
    // The delay is 1.0 of scaled time: 0.9 passes, then 5 seconds at scale 0 add nothing, then 0.2
    // more makes 1.1 and the object goes.
    e().destroy(g, 1.0);
    runFor(0.9);
    EXPECT_TRUE(ref);
    e().time().timeScale = 0;
    runFor(5);
    EXPECT_TRUE(ref);
    e().time().timeScale = 1;
    runFor(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, AThrowingHookIsLoggedWithPathTypeAndHookAndTheFrameGoesOn) {
    auto& parent = object("Level");
    auto& g = object("Boom", &parent);
    auto& t = g.addComponent<Thrower>();
    // Added after the thrower, so its three updates show that the rest of the frame still runs
    // once a hook has thrown.
    probe(object("after"), "after");
    take();
    frames(3);
    EXPECT_EQ(t.updates, 3);
    EXPECT_EQ(e().log().errorCount(), 3u);
    EXPECT_TRUE(e().log().contains("fault in update of LifecycleThrower on /Level/Boom: boom"));
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "after.update"), 3);
}

TEST_F(LifecycleTest, ReferencesDieOnSceneUnloadButSurvivorsStay) {
    loadText(R"({"format":1,"objects":[{"id":"keep","name":"Keep"},{"id":"go","name":"Go"}]})");
    GameObject* keep = e().findByPath("/Keep");
    Ref<GameObject> keepRef(keep), goRef(e().findByPath("/Go"));
    e().dontDestroyOnLoad(*keep);
    loadText(R"({"format":1,"objects":[{"id":"n","name":"New"}]})");
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(goRef);
    EXPECT_TRUE(keepRef->survivesLoads());
    EXPECT_NE(e().findByPath("/New"), nullptr);
    // The survivors come after the active scene in hierarchy order.
    auto roots = e().roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name, "New");
    EXPECT_EQ(roots[1]->name, "Keep");
}

class Singleton : public Behaviour {
public:
    static inline Ref<Singleton> instance;
    static inline int counter = 7;
    static void describe(TypeBuilder<Singleton>& t) {
        // The 7 is the value the counter returns to when an engine starts again. The instance
        // field is given no such value and comes back not live.
        t.staticField("instance", &Singleton::instance).staticField("counter", &Singleton::counter, 7);
    }
    void awake() override {
        // Claims the place when the reference is not live, which covers both a first start and an
        // instance whose scene has been unloaded.
        if (!instance)
            instance = this;
    }
};
struct RegisteredSingleton {
    RegisteredSingleton() { Registry::global().add<Singleton>("LifecycleSingleton"); }
} registeredSingleton;

TEST_F(LifecycleTest, AStaticInstanceLeftFromAnUnloadedSceneReadsAsNotLiveAndStaticsResetPerEngine) {
    loadText(R"({"format":1,"objects":[{"id":"s","components":[{"type":"LifecycleSingleton"}]}]})");
    ASSERT_TRUE(Singleton::instance);
    // A second reference to the first scene's component, kept because the static one will point at
    // its successor after the next load.
    Ref<Singleton> first = Singleton::instance;
    loadText(R"({"format":1,"objects":[{"id":"s","components":[{"type":"LifecycleSingleton"}]}]})");
    // The new scene's copy registered itself because the old one was gone.
    EXPECT_FALSE(first);
    ASSERT_TRUE(Singleton::instance);
    EXPECT_FALSE(Singleton::instance == first);
    // With no singleton in this scene nothing takes the place over, so the static reference is
    // left pointing at a dead component.
    loadText(R"({"format":1,"objects":[]})");
    EXPECT_FALSE(Singleton::instance);

    Singleton::counter = 42;
    loadText(R"({"format":1,"objects":[{"id":"s","components":[{"type":"LifecycleSingleton"}]}]})");
    restart();  // a new process
    EXPECT_FALSE(Singleton::instance);
    EXPECT_EQ(Singleton::counter, 7);
}

TEST_F(LifecycleTest, CopiesPointAtTheirOwnHierarchy) {
    loadText(R"({"format":1,"objects":[
        {"id":"root","name":"Prefab","position":[1,2,3],"components":[{"type":"LifecycleSingleton"}]},
        {"id":"kid","name":"Kid","parent":"root","components":[{"type":"LifecycleProbe","label":"kid"}]}]})");
    take();
    GameObject& copy = e().instantiate(*e().findByPath("/Prefab"));
    EXPECT_EQ(copy.name, "Prefab(Clone)");
    EXPECT_EQ(copy.transform().position(), (Vector3{1, 2, 3}));
    ASSERT_EQ(copy.transform().childCount(), 1);
    auto* kidProbe = copy.transform().child(0)->gameObject().getComponent<Probe>();
    ASSERT_NE(kidProbe, nullptr);
    EXPECT_EQ(kidProbe->label, "kid");
    // The original's events were taken before the copy was made, so these come from the clone's
    // child, which carries the label copied from the field.
    EXPECT_EQ(take(), (V{"kid.awake", "kid.onEnable"}));
}

}  // namespace

namespace {
// Adds the boolean answers up over the frames, so each counter is the number of frames in which
// that question was answered yes.
class KeyWatcher : public engine::Behaviour {
public:
    int downs = 0, ups = 0, held = 0;
    void update() override {
        auto& in = engine::input();
        downs += in.getKeyDown(engine::Key::Tab);
        ups += in.getKeyUp(engine::Key::Tab);
        held += in.getKey(engine::Key::Tab);
    }
};

TEST_F(LifecycleTest, AKeyGoesDownInTheFirstFrameItIsHeldAndUpInTheFirstFrameAfter) {
    auto& w = object().addComponent<KeyWatcher>();
    frames(1);
    // Pressed between frames and held for three: the first of them sees the key go down, all three
    // see it held, and the first of the two frames after the release sees it go up.
    e().input().press(engine::Key::Tab);
    frames(3);
    e().input().release(engine::Key::Tab);
    frames(2);
    EXPECT_EQ(w.downs, 1);
    EXPECT_EQ(w.held, 3);
    EXPECT_EQ(w.ups, 1);
    EXPECT_EQ(engine::Input::fromName("LeftShift"), engine::Key::LeftShift);
    EXPECT_EQ(engine::Input::fromName("Nope"), engine::Key::None);
}
}  // namespace

namespace {
TEST_F(LifecycleTest, AnAbandonedEngineRunsNoHooksAsItGoes) {
    probe(object(), "p");
    frames(1);
    take();
    e().abandon();
    // Here engine is the fixture's own pointer, not the namespace. Destroying an abandoned engine
    // runs neither onDisable nor onDestroy, so the list stays empty.
    engine.reset();
    EXPECT_TRUE(g_events.empty());
}

// Looking up by tag sees only objects active in the hierarchy (an active object under an
// inactive parent is not), in hierarchy order, and follows a parent switched on again.
TEST_F(LifecycleTest, TagLookupsSeeOnlyObjectsActiveInTheHierarchyInHierarchyOrder) {
    GameObject& a = object("a");
    GameObject& off = object("off", &a);
    GameObject& hidden = object("hidden", &off);
    GameObject& b = object("b", &a);
    GameObject& c = object("c");
    for (GameObject* g : {&a, &hidden, &b, &c}) g->tag = "Mark";
    off.setActive(false);
    EXPECT_EQ(e().findWithTag("Mark"), &a);
    // The object hidden is itself active and tagged, but its parent is off, so it is passed over.
    // With the parent on again it appears between a and b, since the order is depth first.
    EXPECT_EQ(e().findAllWithTag("Mark"), (std::vector<GameObject*>{&a, &b, &c}));
    a.setActive(false);
    EXPECT_EQ(e().findWithTag("Mark"), &c);
    EXPECT_EQ(e().findAllWithTag("Mark"), (std::vector<GameObject*>{&c}));
    a.setActive(true);
    off.setActive(true);
    EXPECT_EQ(e().findAllWithTag("Mark"), (std::vector<GameObject*>{&a, &hidden, &b, &c}));
    EXPECT_EQ(e().findWithTag("Nothing"), nullptr);
}

}  // namespace
