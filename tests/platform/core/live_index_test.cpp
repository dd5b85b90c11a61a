/*
 * Checks the engine's list of live components of one exact type, live<T>(), against the labels a
 * test expects and against a walk over all objects. Each test changes the scene in one way, then
 * calls expectLive, so a failure names the step that broke the list. Components come and go by
 * scene loads, activation, enabling, copying, destruction and an engine restart.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

using namespace engine;

namespace {

class Drawn : public Behaviour {
public:
    std::string label;
    static void describe(TypeBuilder<Drawn>& t) { t.field("label", &Drawn::label); }
};
// A type of its own: the engine lists it apart from the one it derives from.
class DrawnKind final : public Drawn {
public:
    static void describe(TypeBuilder<DrawnKind>& t) { t.field("label", &DrawnKind::label); }
};

// Registers both types during static initialisation, so the scene text below can name them.
struct Registered {
    Registered() {
        Registry::global().add<Drawn>("LiveIndexDrawn");
        Registry::global().add<DrawnKind>("LiveIndexDrawnKind");
    }
} registered;

class LiveIndexTest : public testing_support::EngineTest {
protected:
    // The labels of the live Drawn components, by the engine's list and by a walk over
    // every object; the two must always agree.
    static std::set<std::string> labels(const LiveRange<Drawn>& range) {
        std::set<std::string> out;
        for (Drawn& d : range) out.insert(d.label);
        return out;
    }
    std::set<std::string> walked() {
        std::set<std::string> out;
        e().forEachObject([&](GameObject& g) {
            // The exact typeid test leaves out DrawnKind, which the cast to Drawn alone would let
            // through, because the engine lists a derived type apart from its base.
            for (const auto& c : g.components())
                if (auto* d = dynamic_cast<Drawn*>(c.get()); d && typeid(*d) == typeid(Drawn) && d->isActiveAndEnabled())
                    out.insert(d->label);
            return true;
        });
        return out;
    }
    void expectLive(const std::set<std::string>& want, const char* step) {
        EXPECT_EQ(labels(e().live<Drawn>()), want) << step;
        EXPECT_EQ(walked(), want) << step;
        // The sets above merge equal labels, so a component listed twice would pass them. The size
        // catches that, and it is why labels must be unique within a step.
        EXPECT_EQ(e().live<Drawn>().size(), want.size()) << step;
    }
};

TEST_F(LiveIndexTest, FollowsEveryWayAComponentComesLiveOrGoesOffline) {
    EXPECT_TRUE(e().live<Drawn>().empty());
    auto problems = loadText(R"({"format":1,"objects":[
        {"id":"a","name":"A","components":[{"type":"LiveIndexDrawn","label":"a1"},{"type":"LiveIndexDrawn","label":"a2"}]},
        {"id":"off","name":"Off","active":false,"components":[{"type":"LiveIndexDrawn","label":"off"}]},
        {"id":"child","name":"Child","parent":"off","components":[{"type":"LiveIndexDrawn","label":"child"}]},
        {"id":"b","name":"B","components":[{"type":"LiveIndexDrawn","label":"b","enabled":false},
                                          {"type":"LiveIndexDrawnKind","label":"kind"}]}]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    expectLive({"a1", "a2"}, "loaded");
    ASSERT_EQ(e().live<DrawnKind>().size(), 1u);
    EXPECT_EQ((*e().live<DrawnKind>().begin()).label, "kind");

    GameObject* off = e().findByPath("/Off");
    GameObject* a = e().findByPath("/A");
    GameObject* b = e().findByPath("/B");
    ASSERT_TRUE(off && a && b);
    off->setActive(true);
    expectLive({"a1", "a2", "off", "child"}, "parent activated");
    // B also holds a DrawnKind, which counts as a Drawn in this lookup. The component labelled b
    // is found because it comes first in the scene text.
    b->getComponent<Drawn>()->setEnabled(true);
    expectLive({"a1", "a2", "off", "child", "b"}, "enabled");
    a->getComponent<Drawn>()->setEnabled(false);
    expectLive({"a2", "off", "child", "b"}, "disabled");
    off->setActive(false);
    expectLive({"a2", "b"}, "parent deactivated");
    off->setActive(true);
    // Here the child is switched off itself while its parent stays on, the reverse of the step
    // before.
    e().findByPath("/Off/Child")->setActive(false);
    expectLive({"a2", "off", "b"}, "child deactivated");

    GameObject& copy = e().instantiate(*off);
    // The copy starts with the label of its original, and the two would fall together in a set of
    // labels. Its child was copied switched off, so the copy adds one live component.
    copy.getComponent<Drawn>()->label = "copy";
    expectLive({"a2", "off", "copy", "b"}, "copied");
    e().destroy(*off);
    e().destroy(*b->getComponent<Drawn>());
    // Destruction takes effect at the end of a frame, for the whole object Off and for the single
    // component on B alike, so one frame has to pass before the check.
    frames(1);
    expectLive({"a2", "copy"}, "destroyed");

    GameObject& made = object("Made");
    made.addComponent<Drawn>().label = "made";
    e().dontDestroyOnLoad(made);
    expectLive({"a2", "copy", "made"}, "added in code");
    ASSERT_TRUE(loadText(R"({"format":1,"objects":[
        {"id":"n","name":"N","components":[{"type":"LiveIndexDrawn","label":"next"}]}]})")
                    .empty());
    // The object marked to survive is still listed after the load, while a2 and copy went with
    // their scene.
    expectLive({"made", "next"}, "next scene");
    EXPECT_TRUE(e().live<DrawnKind>().empty());
}

// Many come and go in an order unlike the one they came in: every slot stays right.
TEST_F(LiveIndexTest, KeepsItsListWhenManyLeaveOutOfOrder) {
    std::vector<Drawn*> all;
    for (int i = 0; i < 12; ++i) {
        Drawn& d = object("o" + std::to_string(i)).addComponent<Drawn>();
        d.label = std::to_string(i);
        all.push_back(&d);
    }
    std::set<std::string> want;
    for (int i = 0; i < 12; ++i) want.insert(std::to_string(i));
    // Labels 0 and 11 were the first and last to come, 5 and 6 are neighbours in the middle, and 1
    // and 10 sit next to the ends. Leaving in this order disturbs the list at both ends and
    // inside.
    for (int i : {0, 11, 5, 6, 1, 10}) {
        all[static_cast<std::size_t>(i)]->setEnabled(false);
        want.erase(std::to_string(i));
        expectLive(want, "one leaves");
    }
    for (int i : {6, 0}) {
        all[static_cast<std::size_t>(i)]->setEnabled(true);
        want.insert(std::to_string(i));
    }
    // Twelve came, six left and two returned, so eight labels must be listed.
    expectLive(want, "some are back");
    // An engine torn down with live components leaves nothing behind (checked by the
    // sanitizers) and the next engine starts empty.
    restart();
    EXPECT_TRUE(e().live<Drawn>().empty());
}

}  // namespace
