/*
 * Checks how a SceneryInstances component turns a flat list of numbers into drawn instances and
 * solid boxes. Each instance takes eight numbers: centre x, y, z, yaw in degrees, size x, y, z,
 * and an index into the palette. The tests load such a list as scene text, then read drawn() for
 * what is shown and the BoxColliders under colliderRoot() for what is solid; unsound instances
 * must be missing from both. Code that writes the fields directly calls fieldsChanged() and lets a
 * frame pass before the new colliders are counted.
 */
#include "platform/components/scenery_instances.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/components/collider.h"
#include "platform/components/collision.h"
#include "platform/components/components_register.h"
#include "platform/components/physics.h"
#include "platform/components/physics_register.h"
#include "platform/components/rigidbody.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Scenes here name a component type while the tests add bodies and colliders, so both the physics
// and the component types are registered before a test body runs.
struct SceneryRegistered {
    SceneryRegistered() {
        registerPhysicsTypes(Registry::global());
        registerComponentTypes(Registry::global());
    }
} sceneryRegistered;

// Notes the tag of every solid it runs into.
class BumpLog : public Behaviour {
public:
    // One "name tag" entry for each collision begun, in order, so the front entry is the first
    // thing hit.
    std::vector<std::string> hits;
    void onCollisionEnter(const Collision& c) override { hits.push_back(c.gameObject().name + " " + c.gameObject().tag); }
};

class SceneryInstancesTest : public testing_support::EngineTest {
protected:
    // The base set-up runs first, and physics is installed before a test loads a scene, so the
    // colliders have a system to join.
    void SetUp() override {
        EngineTest::SetUp();
        installPhysics(e());
    }

    // A scene of one "Scenery" object (layer 3) with one SceneryInstances component.
    std::vector<std::string> load(const std::string& instances, bool collide = true,
                                  const std::string& palette = "[[1,0,0,1],[0,1,0,1]]") {
        // Doubled braces are how fmt writes a literal brace. The three single pairs take the
        // palette, the collide flag spelled as JSON, and the instances, in that order.
        return loadText(fmt::format(R"({{"format":1,"objects":[{{"id":"s","name":"Scenery","layer":3,"components":[
            {{"type":"SceneryInstances","shape":"Box","palette":{},"collide":{},"tag":"Building",
              "instances":{}}}]}}]}})",
                                    palette, collide ? "true" : "false", instances));
    }
    SceneryInstances& scenery() { return *e().findByPath("/Scenery")->getComponent<SceneryInstances>(); }
    std::vector<BoxCollider*> colliders() {
        GameObject* root = scenery().colliderRoot();
        // Without collide there is no root; an empty list lets the tests check sizes without a
        // null case.
        return root ? root->getComponentsInChildren<BoxCollider>() : std::vector<BoxCollider*>{};
    }
    // Each frame lasts one fixed step, so n frames are meant to move physics on by n steps.
    void step(int n = 1) { e().runFrames(n, e().time().fixedDeltaTime); }
};

TEST_F(SceneryInstancesTest, EachInstanceGetsASolidBoxAtItsPlaceYawAndSizeWithTheTagAndLayer) {
    ASSERT_TRUE(load("[10,2,-5, 0, 4,4,6, 0,   -20,1,30, 90, 1,2,8, 1,   0,0.5,0, 45, 2,1,2, 1]").empty());

    auto boxes = colliders();
    ASSERT_EQ(boxes.size(), 3u);
    struct Want {
        Vector3 centre, half;  // world-aligned half extents
    };
    const float diag = std::sqrt(2.0f);  // a 2 x 2 square turned 45 degrees spans 2√2
    const Want want[] = {{{10, 2, -5}, {2, 2, 3}}, {{-20, 1, 30}, {4, 1, 0.5f}}, {{0, 0.5f, 0}, {diag, 0.5f, diag}}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const BoxCollider& c = *boxes[i];
        EXPECT_EQ(c.gameObject().tag, "Building");
        EXPECT_EQ(c.gameObject().layer, 3);
        EXPECT_EQ(c.gameObject().name, fmt::format("Instance {}", i));
        EXPECT_FALSE(c.isTrigger);
        // The box is turned by its yaw, so it is compared through its extents along the world
        // axes. The second instance, 1 x 2 x 8 at 90 degrees, swaps width and depth and gives
        // halves of 4, 1 and 0.5.
        OrientedBox b = c.worldBox();
        Vector3 h = b.aabbHalfExtents();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b.center[k], want[i].centre[k], 1e-4f) << k;
            EXPECT_NEAR(h[k], want[i].half[k], 1e-4f) << k;
        }
    }
    // Nothing moves them, so they wait among the still colliders.
    step(2);
    EXPECT_EQ(e().system<Physics>()->stillCount(), 3u);
}

TEST_F(SceneryInstancesTest, ABodyDrivenIntoAnInstanceCollidesWithATaggedObject) {
    // The box is 6 wide, 2 deep and turned 30 degrees, so the bus meets a slanted face. Straight
    // ahead of the bus's centre that face lies at z = 10 - 1/cos 30, about 8.85.
    ASSERT_TRUE(load("[0,1,10, 30, 6,2,2, 0]").empty());
    GameObject& bus = object("Bus");
    bus.transform().setPosition({0, 1, 0});
    bus.addComponent<BoxCollider>().size = {2, 1.5f, 4};
    auto& body = bus.addComponent<Rigidbody>();
    // Nothing lies under the bus, so with gravity it would fall while it drives instead of staying
    // at the box's height.
    body.useGravity = false;
    body.velocity = {0, 0, 10};
    auto& log = bus.addComponent<BumpLog>();

    step(60);

    ASSERT_FALSE(log.hits.empty());
    EXPECT_EQ(log.hits.front(), "Instance 0 Building");
    // Pushed back by the solid: the bus's front stops at the box, well short of its centre.
    EXPECT_LT(bus.transform().position().z, 8.5f);
}

TEST_F(SceneryInstancesTest, WithoutCollideNothingIsMadeButTheInstancesAreStillDrawn) {
    ASSERT_TRUE(load("[0,0,0, 0, 1,1,1, 0,  5,0,0, 0, 1,1,1, 1]", false).empty());
    EXPECT_EQ(scenery().colliderRoot(), nullptr);
    EXPECT_EQ(scenery().drawn().size(), 2u);
    // Not even an empty root object may be left under the scenery.
    EXPECT_EQ(e().findByPath("/Scenery")->transform().childCount(), 0);
}

TEST_F(SceneryInstancesTest, TheCheckNamesEachKindOfBadData) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<float> numbers;
        const char* fragment;  // in the first problem; empty: none
    };
    // Two palette colours make 0 and 1 the valid indices, so 2 is the first one past the end. In
    // the NaN case the bad value is at position 8, which is number 0 of instance 1; the trailing
    // case has 10 numbers, one instance and 2 left over.
    const Case cases[] = {
        {"sound", {0, 0, 0, 0, 1, 1, 1, 1}, ""},
        {"no instances", {}, ""},
        {"a trailing part", {0, 0, 0, 0, 1, 1, 1, 0, 5, 5}, "not a multiple of 8"},
        {"colour past the palette", {0, 0, 0, 0, 1, 1, 1, 2}, "instance 0: colour 2 is not an index"},
        {"negative colour", {0, 0, 0, 0, 1, 1, 1, -1}, "colour -1"},
        {"fractional colour", {0, 0, 0, 0, 1, 1, 1, 0.5f}, "colour 0.5"},
        {"NaN position", {0, 0, 0, 0, 1, 1, 1, 0, nan, 0, 0, 0, 1, 1, 1, 0}, "instance 1: number 0 is not finite"},
        {"infinite yaw", {0, 0, 0, inf, 1, 1, 1, 0}, "number 3 is not finite"},
        {"zero size", {0, 0, 0, 0, 1, 0, 1, 0}, "size 1 0 1 is not above zero"},
        {"negative size", {0, 0, 0, 0, -1, 1, 1, 0}, "not above zero"},
    };
    const std::vector<Color> palette{Color::white(), Color::black()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto problems = SceneryInstances::problems(palette, c.numbers);
        if (std::string(c.fragment).empty()) {
            EXPECT_TRUE(problems.empty());
            continue;
        }
        // Each bad case breaks one rule and must give one message, without follow-on complaints.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.fragment), std::string::npos) << problems[0];
    }
    // Many bad instances: a few are named, the rest counted.
    std::vector<float> many;
    for (int i = 0; i < 40; ++i) many.insert(many.end(), {0, 0, 0, 0, 1, 1, 1, 9});
    auto problems = SceneryInstances::problems(palette, many);
    // Five instances are named and the sixth line counts the other 40 - 5 = 35.
    ASSERT_EQ(problems.size(), 6u);
    EXPECT_EQ(problems.back(), "35 more instances are unsound");
}

TEST_F(SceneryInstancesTest, ALoadLeavesOutBadInstancesWithOneWarningAndKeepsTheRest) {
    // These 42 numbers are five instances and 2 left over. Instance 1 has colour 7, instance 2 a
    // negative size and instance 4 a zero size, so 0 and 3 remain. The load itself still reports
    // no problem; the complaint goes to the log.
    ASSERT_TRUE(load("[0,0,0, 0, 1,1,1, 0,   1,0,0, 0, 1,1,1, 7,   2,0,0, 0, 1,-1,1, 0,"
                     " 3,0,0, 0, 1,1,1, 1,   4,0,0, 0, 0,1,1, 0,   9,9]")
                    .empty());
    auto boxes = colliders();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->gameObject().name, "Instance 0");
    // The name keeps the position in the list, not a count of the boxes made, so it matches the
    // number a warning would give.
    EXPECT_EQ(boxes[1]->gameObject().name, "Instance 3");
    ASSERT_EQ(scenery().drawn().size(), 2u);
    EXPECT_EQ(scenery().drawn()[1].colour, 1u);
    int warnings = 0;
    for (const LogLine& l : e().log().lines())
        if (l.text.find("SceneryInstances on /Scenery") != std::string::npos) {
            ++warnings;
            EXPECT_NE(l.text.find("left out 3 unsound instances (first: instance 1: colour 7"), std::string::npos) << l.text;
            EXPECT_NE(l.text.find("left out 2 trailing numbers"), std::string::npos) << l.text;
        }
    // Both complaints share one log line, so a list with many faults does not flood the log.
    EXPECT_EQ(warnings, 1);

    // Numbers written from outside can be anything a float holds.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    scenery().instances = {nan, 0, 0, 0, 1, 1, 1, 0, 6, 0, 0, 0, 1, 1, 1, 0};
    scenery().fieldsChanged();
    frames(1);
    // The instance with the NaN is dropped and the sound one after it keeps its number, 1.
    ASSERT_EQ(colliders().size(), 1u);
    EXPECT_EQ(colliders()[0]->gameObject().name, "Instance 1");
    EXPECT_TRUE(e().log().contains("first: instance 0: number 0 is not finite"));
}

TEST_F(SceneryInstancesTest, WritingTheFieldsBuildsTheCollidersAgainAndACopyHasOneSetOfItsOwn) {
    ASSERT_TRUE(load("[0,0,0, 0, 1,1,1, 0,  5,0,0, 0, 1,1,1, 1]").empty());
    SceneryInstances& s = scenery();
    const auto before = s.version();
    s.instances = {7, 0, 0, 0, 2, 2, 2, 0};
    s.tag = "Fence";
    s.fieldsChanged();
    frames(1);  // the old set is gone at the end of the frame
    // The version must rise with a write, so a reader holding the earlier number can tell that the
    // data changed.
    EXPECT_GT(s.version(), before);
    auto boxes = colliders();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0]->worldCenter().x, 7, 1e-5f);
    EXPECT_EQ(boxes[0]->gameObject().tag, "Fence");
    // A second child would mean that the old collider root had stayed beside the new one.
    EXPECT_EQ(e().findByPath("/Scenery")->transform().childCount(), 1);

    GameObject& copy = e().instantiate(*e().findByPath("/Scenery"));
    frames(1);
    // The source already has a collider root as a child when it is copied, so a count of one shows
    // that the copy does not end up with two sets.
    ASSERT_EQ(copy.transform().childCount(), 1);
    auto* own = copy.getComponent<SceneryInstances>();
    ASSERT_NE(own->colliderRoot(), nullptr);
    // The copy's root must hang under the copy; a pointer still leading to the source's root would
    // fail here.
    EXPECT_EQ(own->colliderRoot()->transform().parent(), &copy.transform());
    EXPECT_EQ(own->colliderRoot()->getComponentsInChildren<BoxCollider>().size(), 1u);
}

}  // namespace
