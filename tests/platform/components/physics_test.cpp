/*
 * Runs small physics scenes one fixed step at a time and checks which contacts are heard, by whom
 * and at which step, and where bodies end up. Fixture helpers build boxes, trigger volumes and
 * moving bodies; Recorder components write what they hear into journals that tests compare as
 * text. step() ties one frame to one physics step, so the frame number in a journal line is the
 * step number. Two larger random scenes compare the quick ways of finding pairs with plain testing
 * or sweeping, and the closing tests cover who receives contacts and how a collider finds its
 * body.
 */
#include "platform/components/physics.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/components/collider.h"
#include "platform/components/collision.h"
#include "platform/components/physics_register.h"
#include "platform/components/rigidbody.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Runs during static initialisation, so the physics types are known when a scene text or
// Registry::find() asks for them by name. The unnamed namespace keeps this type apart from those
// called Registered in the other test files.
struct Registered {
    Registered() { registerPhysicsTypes(Registry::global()); }
} registered;

using Journal = std::shared_ptr<std::vector<std::string>>;

// Writes "<kind> <own object> <other object> @<step>" for every contact it hears.
class Recorder : public Behaviour {
public:
    // Held by shared pointer so that several recorders can be given the same journal and write
    // into it in the order they are called; by default a recorder has its own.
    Journal journal = std::make_shared<std::vector<std::string>>();
    std::vector<Collision> collisions;

    void onTriggerEnter(Collider& other) override { note("enter", other.gameObject()); }
    void onTriggerStay(Collider& other) override { note("stay", other.gameObject()); }
    void onTriggerExit(Collider& other) override { note("exit", other.gameObject()); }
    void onCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        note("collision", c.gameObject());
    }

    // Returns the first word of each line, in order. Leaving out stays lets a test compare enters
    // and exits however many steps a contact lasted.
    std::vector<std::string> kinds(bool withStays = true) const {
        std::vector<std::string> out;
        for (const auto& line : *journal)
            if (std::string kind = line.substr(0, line.find(' ')); withStays || kind != "stay")
                out.push_back(kind);
        return out;
    }

private:
    void note(const char* kind, const GameObject& other) {
        journal->push_back(std::string(kind) + " " + gameObject().name + " " + other.name + " @" +
                           std::to_string(Engine::current().time().frameCount));
    }
};

// Throws out of a hook, to test that the engine catches it and goes on to the next listener.
class Thrower : public Behaviour {
public:
    void onTriggerEnter(Collider&) override { throw std::runtime_error("bus stop sign fell over"); }
};

class PhysicsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        installPhysics(e());
    }

    Physics& physics() { return *e().system<Physics>(); }
    // One frame of exactly one physics step.
    void step(int n = 1) { e().runFrames(n, e().time().fixedDeltaTime); }

    BoxCollider& box(GameObject& g, Vector3 size = Vector3::one(), bool trigger = false) {
        auto& c = g.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    // Sets the world position, so a child is placed in world coordinates whatever its parent's
    // position.
    GameObject& placed(const std::string& name, Vector3 at, GameObject* parent = nullptr) {
        GameObject& g = object(name, parent);
        g.transform().setPosition(at);
        return g;
    }
    // A static trigger volume.
    BoxCollider& volume(const std::string& name, Vector3 at, Vector3 size) { return box(placed(name, at), size, true); }
    // A unit box on a dynamic body.
    Rigidbody& mover(const std::string& name, Vector3 at, Vector3 velocity = {}) {
        GameObject& g = placed(name, at);
        box(g);
        auto& rb = g.addComponent<Rigidbody>();
        rb.velocity = velocity;
        return rb;
    }
};

TEST_F(PhysicsTest, BodyCrossingAVolumeGetsEnterThenStayEachStepThenExit) {
    auto& zone = volume("zone", {0, 0, 0}, {2, 2, 2});
    auto& seen = zone.gameObject().addComponent<Recorder>();
    // 0.2 m per step from x = -3: overlapping while |x| < 1.5, i.e. after steps 8..22.
    mover("bus", {-3, 0, 0}, {10, 0, 0});

    step(40);

    // Half widths of 1 and 0.5 make contact within 1.5 m. x is −1.6 after step 7 and −1.4 after
    // step 8, so the enter is at 8; it is 1.4 after step 22 and 1.6 after step 23, the exit. Steps
    // 9 to 22 give the 14 stays.
    ASSERT_FALSE(seen.journal->empty());
    EXPECT_EQ(seen.journal->front(), "enter zone bus @8");
    EXPECT_EQ(seen.journal->back(), "exit zone bus @23");
    std::vector<std::string> expected{"enter"};
    expected.insert(expected.end(), 14, "stay");
    expected.push_back("exit");
    EXPECT_EQ(seen.kinds(), expected);
    EXPECT_FALSE(physics().overlapping(zone, *e().findByPath("/bus")->getComponent<Collider>()));
}

TEST_F(PhysicsTest, BothSidesHearTheOtherColliderAndABodyHearsItsChildColliders) {
    auto& zoneSeen = volume("zone", {0, 0, 0}, {4, 2, 4}).gameObject().addComponent<Recorder>();
    GameObject& bus = placed("bus", {0, 0, 0});
    auto& busSeen = bus.addComponent<Recorder>();
    // Kinematic, so the body stays put. It has no collider on its own object and hears contacts
    // through the nose.
    bus.addComponent<Rigidbody>().isKinematic = true;
    GameObject& nose = placed("nose", {0, 0, 1}, &bus);
    box(nose, {1, 1, 1});
    auto& noseSeen = nose.addComponent<Recorder>();

    step();

    // The zone is told the object of the collider, nose, and not that of the body; bus hears of
    // the zone through its child.
    EXPECT_EQ(*zoneSeen.journal, std::vector<std::string>{"enter zone nose @1"});
    EXPECT_EQ(*noseSeen.journal, std::vector<std::string>{"enter nose zone @1"});
    EXPECT_EQ(*busSeen.journal, std::vector<std::string>{"enter bus zone @1"}) << "the body's object hears once";
}

TEST_F(PhysicsTest, BoxesThatMeetOnlyAsAxisAlignedBoundsDoNotTouch) {
    struct Case {
        float yaw;
        bool touches;
    };
    // A thin plank across the diagonal; the cube sits beside it at (1.5, 0, 1.5). Turned
    // one way the plank runs past the cube, turned the other it runs through it.
    for (Case c : {Case{45, false}, Case{-45, true}}) {
        restart();
        installPhysics(e());
        auto& plank = volume("plank", {0, 0, 0}, {6, 1, 0.4f});
        // For either yaw the plank's bounds reach (3 + 0.2) × 0.707, about 2.26 m, in x and z, so
        // they overlap the cube, which spans 1 to 2. The cube's centre is 2.12 m from the origin.
        // At 45 degrees that distance lies across the plank, beyond the 0.2 + 0.707 m at which
        // they would touch; at −45 degrees it lies along the plank, within its 3 m half length.
        plank.transform().setEulerAngles({0, c.yaw, 0});
        auto& seen = plank.gameObject().addComponent<Recorder>();
        auto& cube = mover("cube", {1.5f, 0, 1.5f});

        step();

        EXPECT_EQ(!seen.journal->empty(), c.touches) << "yaw " << c.yaw;
        EXPECT_EQ(physics().overlapping(plank, *cube.getComponent<Collider>()), c.touches) << "yaw " << c.yaw;
    }
}

TEST_F(PhysicsTest, CollidersWithoutAnyBodyNeverMeet) {
    auto& seen = volume("zone", {0, 0, 0}, {2, 2, 2}).gameObject().addComponent<Recorder>();
    auto& wall = box(placed("wall", {0.5f, 0, 0}), {2, 2, 2});
    auto& wallSeen = wall.gameObject().addComponent<Recorder>();

    step(3);

    EXPECT_TRUE(seen.journal->empty());
    EXPECT_TRUE(wallSeen.journal->empty());
    // The pairs are dropped before the exact box test, not just left unreported.
    EXPECT_EQ(physics().lastNarrowTests(), 0u);
}

TEST_F(PhysicsTest, KinematicBodyMeetsTriggersButPassesThroughStaticSolids) {
    auto& zoneSeen = volume("zone", {5, 0, 0}, {2, 2, 2}).gameObject().addComponent<Recorder>();
    auto& wallSeen = box(placed("wall", {0, 0, 5}), {2, 2, 2}).gameObject().addComponent<Recorder>();
    auto& rb = mover("bus", {-5, 0, 0}, {100, 0, 0});
    rb.isKinematic = true;

    step();
    EXPECT_EQ(rb.position(), (Vector3{-5, 0, 0})) << "velocity does not move a kinematic body";

    // movePosition() sets a target that the next step takes up, which is why the enter comes at
    // step 2.
    rb.movePosition({5, 0, 0});
    step();
    EXPECT_EQ(*zoneSeen.journal, std::vector<std::string>{"enter zone bus @2"});

    // The target is the middle of the wall. A kinematic body against a static solid makes no
    // collision, so it stays there unpushed, and having left the zone gives the exit.
    rb.movePosition({0, 0, 5});
    step();
    EXPECT_EQ(rb.position(), (Vector3{0, 0, 5})) << "nothing pushes a kinematic body";
    EXPECT_TRUE(wallSeen.journal->empty());
    EXPECT_EQ(zoneSeen.kinds(), (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(PhysicsTest, ColliderThatDropsOutLeavesSilentlyAndComesBackWithAFreshEnter) {
    struct Way {
        const char* name;
        void (*off)(Collider&);
        void (*on)(Collider&);
    };
    const Way ways[] = {
        {"collider disabled", [](Collider& c) { c.setEnabled(false); }, [](Collider& c) { c.setEnabled(true); }},
        {"object deactivated", [](Collider& c) { c.gameObject().setActive(false); },
         [](Collider& c) { c.gameObject().setActive(true); }},
        {"parent deactivated", [](Collider& c) { c.transform().parent()->gameObject().setActive(false); },
         [](Collider& c) { c.transform().parent()->gameObject().setActive(true); }},
        {"off and on between two steps",
         [](Collider& c) {
             // Both switches fall between two steps, so no step sees the collider off; the contact
             // must still be dropped and entered anew.
             c.setEnabled(false);
             c.setEnabled(true);
         },
         [](Collider&) {}},
    };
    for (const Way& way : ways) {
        restart();
        installPhysics(e());
        GameObject& holder = placed("holder", {});
        auto& zone = box(placed("zone", {}, &holder), {2, 2, 2}, true);
        auto& zoneSeen = zone.gameObject().addComponent<Recorder>();
        auto& rb = mover("bus", {});
        auto& busSeen = rb.gameObject().addComponent<Recorder>();

        step();
        // In the first three ways the zone is out for the next three steps and no exit is sent. In
        // the last it is already back, so the second enter comes in the first of these steps and
        // stays follow.
        way.off(zone);
        step(3);
        way.on(zone);
        step();

        EXPECT_EQ(busSeen.kinds(false), (std::vector<std::string>{"enter", "enter"})) << way.name;
        EXPECT_EQ(zoneSeen.kinds(false), (std::vector<std::string>{"enter", "enter"})) << way.name;
        EXPECT_TRUE(physics().overlapping(zone, *rb.getComponent<Collider>())) << way.name;
    }
}

TEST_F(PhysicsTest, DestroyedColliderGivesTheOtherSideNoExit) {
    auto& zone = volume("zone", {}, {2, 2, 2});
    auto& rb = mover("bus", {});
    auto& busSeen = rb.gameObject().addComponent<Recorder>();
    step();
    e().destroy(zone.gameObject());
    step(3);
    EXPECT_EQ(busSeen.kinds(false), std::vector<std::string>{"enter"}) << "no exit, ever";
    // Destruction counts as dropping out and not as leaving: the pair goes without an exit, and
    // pairCount() shows that none is left behind.
    EXPECT_EQ(physics().pairCount(), 0u);
}

TEST_F(PhysicsTest, TeleportedVolumeIsSeenWhereItIsAtTheNextStep) {
    auto& zone = volume("zone", {50, 0, 0}, {2, 2, 2});
    auto& busSeen = mover("bus", {}).gameObject().addComponent<Recorder>();
    step();
    // The volume has no body and is moved by its transform alone. Contact reaches 1 + 0.5 = 1.5 m,
    // so at 0.5 it covers the bus and at 50 it does not. Moving away does give an exit, unlike
    // disabling or destroying.
    zone.transform().setPosition({0.5f, 0, 0});
    step();
    zone.transform().setPosition({50, 0, 0});
    step();
    EXPECT_EQ(*busSeen.journal, (std::vector<std::string>{"enter bus zone @2", "exit bus zone @3"}));
}

TEST_F(PhysicsTest, SolidsMeetOnceOnBothSidesAndTheBodyIsPushedOutAndStopped) {
    auto& wall = box(placed("wall", {2, 0, 0}), {2, 4, 4});
    auto& wallSeen = wall.gameObject().addComponent<Recorder>();
    // Drives into the wall's face at x = 1 while sliding along it: 0.05 m deep at step 6.
    auto& rb = mover("bus", {-0.05f, 0, 0}, {5, 0, 1});
    auto& busSeen = rb.gameObject().addComponent<Recorder>();

    // Contact begins past x = 0.5. From −0.05 at 0.1 m per step, the bus is at 0.45 after step 5
    // and at 0.55 after step 6.
    step(20);

    EXPECT_EQ(*busSeen.journal, std::vector<std::string>{"collision bus wall @6"}) << "resting contact is one collision";
    EXPECT_EQ(*wallSeen.journal, std::vector<std::string>{"collision wall bus @6"});
    EXPECT_NEAR(rb.position().x, 0.5f, 1e-3f) << "pushed back to the face";
    EXPECT_FLOAT_EQ(rb.velocity.x, 0) << "no speed left into the wall";
    EXPECT_FLOAT_EQ(rb.velocity.z, 1) << "sliding along it is kept";
    EXPECT_GT(rb.position().z, 0.39f);

    ASSERT_EQ(busSeen.collisions.size(), 1u);
    const Collision& toBus = busSeen.collisions.front();
    EXPECT_EQ(&toBus.collider(), &wall);
    EXPECT_EQ(&toBus.transform(), &wall.transform());
    EXPECT_EQ(toBus.rigidbody(), nullptr);
    // Relative velocity is the other's minus one's own, taken before the push stopped the body: 0
    // − 5 for the bus, 5 − 0 for the wall.
    EXPECT_FLOAT_EQ(toBus.relativeVelocity.x, -5);
    const Collision& toWall = wallSeen.collisions.at(0);
    EXPECT_EQ(&toWall.gameObject(), &rb.gameObject());
    EXPECT_EQ(toWall.rigidbody(), &rb);
    EXPECT_FLOAT_EQ(toWall.relativeVelocity.x, 5);
    EXPECT_NEAR(toWall.contactPoint.x, 1, 0.11f) << "the point lies in the overlap";
}

TEST_F(PhysicsTest, TwoBodiesMeetingHeadOnShareThePushByMass) {
    // The distance of 4.05 m closes by 0.2 m per step: it is 1.05 after step 15 and 0.85 after
    // step 16, less than the 1 m at which two unit boxes touch.
    auto& light = mover("light", {-2.05f, 0, 0}, {5, 0, 0});
    auto& heavy = mover("heavy", {2, 0, 0}, {-5, 0, 0});
    heavy.mass = 3;
    auto& seen = light.gameObject().addComponent<Recorder>();

    step(20);

    EXPECT_EQ(seen.kinds(), std::vector<std::string>{"collision"});
    float gap = heavy.position().x - light.position().x;
    EXPECT_NEAR(gap, 1, 1e-3f) << "apart to touching";
    // Mass shares out the push but not the change of speed: both bodies lose all of it, although 1
    // × 5 and 3 × 5 do not balance.
    EXPECT_FLOAT_EQ(light.velocity.x, 0);
    EXPECT_FLOAT_EQ(heavy.velocity.x, 0);
    // They first overlap at step 16, 0.15 m deep (at -0.45 and 0.4); the light body takes
    // three quarters of the way back.
    EXPECT_NEAR(light.position().x, -0.45f - 0.1125f, 1e-3f);
    EXPECT_NEAR(heavy.position().x, 0.4f + 0.0375f, 1e-3f);
}

TEST_F(PhysicsTest, ConstraintsHoldTheFrozenPartsWhateverTheVelocity) {
    struct Case {
        RigidbodyConstraints constraints;
        bool moves, turns;
    };
    for (Case c :
         {Case{RigidbodyConstraints::None, true, true}, Case{RigidbodyConstraints::FreezePosition, false, true},
          Case{RigidbodyConstraints::FreezeRotation, true, false}, Case{RigidbodyConstraints::FreezeAll, false, false}}) {
        restart();
        installPhysics(e());
        auto& rb = mover("body", {1, 0, 0}, {2, 0, 0});
        rb.angularVelocity = {0, 90, 0};
        rb.constraints = c.constraints;
        // The force lasts one step: 100 × 0.02 s on a mass of 1 adds 2 m/s, so the free body ends
        // at 1 + 4 = 5 after one second.
        rb.addForce({100, 0, 0});

        step(50);  // one second

        // The enum value serves as index, so the names must stand in the order of the values, from
        // 0 and without gaps.
        const auto name = enumNames(c.constraints)[static_cast<std::size_t>(c.constraints)];
        if (c.moves)
            EXPECT_NEAR(rb.position().x, 1 + (2 + 100 * 0.02f) * 1, 1e-3f) << name;  // the force acts for one step
        else
            EXPECT_EQ(rb.position(), (Vector3{1, 0, 0})) << name;
        EXPECT_NEAR(rb.transform().eulerAngles().y, c.turns ? 90 : 0, 0.05f) << name;
        EXPECT_EQ(rb.position().y, 0) << name << ": no gravity in a flat world";
    }
}

TEST_F(PhysicsTest, ThrowingHookIsLoggedAndEveryoneElseStillHears) {
    GameObject& zoneObject = volume("zone", {}, {2, 2, 2}).gameObject();
    // Added before the recorder, so the exception comes while a listener on the same object is
    // still waiting for its turn.
    zoneObject.addComponent<Thrower>();
    auto& zoneSeen = zoneObject.addComponent<Recorder>();
    auto& busSeen = mover("bus", {}).gameObject().addComponent<Recorder>();

    step(2);

    EXPECT_TRUE(e().log().contains("bus stop sign fell over"));
    EXPECT_TRUE(e().log().contains("onTriggerEnter"));
    EXPECT_EQ(busSeen.kinds(), (std::vector<std::string>{"enter", "stay"}));
    EXPECT_EQ(zoneSeen.kinds(), (std::vector<std::string>{"enter", "stay"}));
}

TEST_F(PhysicsTest, NumbersThatArentFiniteGiveOneLineEachAndSpoilNothingElse) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto& lost = volume("lost", {}, {2, 2, 2});
    // Gives this collider a position that is not a number, while the runaway below has a finite
    // position and a velocity that is not.
    lost.transform().setLocalPosition({nan, 0, 0});
    auto& runaway = mover("runaway", {20, 0, 0}, {nan, 0, 0});
    auto& zone = volume("zone", {}, {2, 2, 2});
    auto& busSeen = mover("bus", {}).gameObject().addComponent<Recorder>();

    step(5);

    auto lines = [&](const char* fragment) {
        return std::count_if(e().log().lines().begin(), e().log().lines().end(),
                             [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
    };
    // Five steps meet the same bad numbers, yet each object is named in a single line, found here
    // by its path.
    EXPECT_EQ(lines("/lost"), 1);
    EXPECT_EQ(lines("/runaway"), 1);
    EXPECT_EQ(runaway.position(), (Vector3{20, 0, 0})) << "stopped where it was";
    EXPECT_EQ(busSeen.kinds(false), std::vector<std::string>{"enter"});
    EXPECT_TRUE(physics().overlapping(zone, *busSeen.getComponent<Collider>()));
}

TEST_F(PhysicsTest, BroadPhaseFindsExactlyThePairsThatEveryPairTestingFinds) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> spread(-200, 200), size(0.5f, 6), yaw(0, 360);
    std::vector<Collider*> all;
    for (int i = 0; i < 600; ++i) {
        // Centres lie at height 0 and the boxes turn about the vertical axis only, so they always
        // overlap in height and their ground plans decide. Two thirds are triggers.
        auto& c = box(placed("static" + std::to_string(i), {spread(rng), 0, spread(rng) * 0.3f}),
                      {size(rng), size(rng), size(rng)}, i % 3 != 0);
        c.transform().setEulerAngles({0, yaw(rng), 0});
        all.push_back(&c);
    }
    // A long road-wide volume that spans the whole sweep.
    all.push_back(&volume("road", {0, 0, 0}, {420, 1, 2}));
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 40; ++i) {
        auto& rb =
            mover("body" + std::to_string(i), {spread(rng), 0, spread(rng) * 0.3f}, {spread(rng) * 0.2f, 0, spread(rng) * 0.2f});
        // Nothing here is ever pushed, so every pair can be checked after the step: free
        // bodies carry triggers, kinematic ones either kind.
        rb.isKinematic = i % 2 == 0;
        rb.getComponent<BoxCollider>()->size = {size(rng), size(rng), size(rng)};
        rb.getComponent<Collider>()->isTrigger = !rb.isKinematic || i % 4 == 0;
        rb.transform().setEulerAngles({0, yaw(rng), 0});
        all.push_back(rb.getComponent<Collider>());
        bodies.push_back(&rb);
    }

    std::size_t found = 0;
    for (int s = 0; s < 25; ++s) {
        for (Rigidbody* rb : bodies)
            if (rb->isKinematic)
                rb->movePosition(rb->position() + Vector3{1.5f, 0, -0.5f});
        step();
        for (Rigidbody* rb : bodies) {
            Collider& mine = *rb->getComponent<Collider>();
            for (Collider* other : all) {
                if (other == &mine)
                    continue;
                const bool trigger = mine.isTrigger || other->isTrigger;
                const Rigidbody* theirs = other->attachedRigidbody();
                // A pair counts if one side is a trigger or at least one side has a body that is
                // not kinematic; two solids without a free body do not meet. This restates the
                // engine's rule, so the two have to change together.
                const bool contact = trigger || !rb->isKinematic || (theirs && !theirs->isKinematic);
                // Nothing has moved since the step found its pairs, as no body here is pushed, so
                // worldBox() gives the boxes that the step itself compared.
                const bool expected = contact && boxesOverlap(mine.worldBox(), other->worldBox());
                found += expected;
                ASSERT_EQ(physics().overlapping(mine, *other), expected)
                    << mine.gameObject().name << " / " << other->gameObject().name << " at step " << s + 1;
            }
        }
        // 641 colliders × 40 bodies = 25,640, so a step has to manage with fewer than 1,282 exact
        // tests.
        const std::size_t everyPair = all.size() * bodies.size();
        EXPECT_LT(physics().lastNarrowTests(), everyPair / 20) << "the sweep narrows the candidates";
    }
    EXPECT_GT(found, 40u) << "the scene has enough contacts to mean something";
}

TEST_F(PhysicsTest, ReportedContactsReachBothSidesAndTheObserver) {
    // 100 m away from the bus, so an overlap found by the step cannot account for what is heard.
    auto& stop = volume("stop", {100, 0, 0}, {2, 2, 2});
    auto& stopSeen = stop.gameObject().addComponent<Recorder>();
    auto& rb = mover("bus", {});
    auto& bus = *rb.getComponent<Collider>();
    auto& busSeen = rb.gameObject().addComponent<Recorder>();
    std::vector<std::string> observed;
    // Called once per contact and not once per side. It holds the local list by reference, so no
    // contact may follow after the test body ends.
    physics().onContact = [&](const ContactEvent& ev) {
        observed.push_back(std::string(contactKindName(ev.kind)) + " " + ev.a->gameObject().name + " " + ev.b->gameObject().name);
    };

    physics().reportTriggerEnter(bus, stop);
    EXPECT_TRUE(physics().overlapping(stop, bus));
    step(2);  // still apart: the reported stay lasts until reported out
    // A pair is the same whichever collider is named first: it was reported in as (bus, stop) and
    // goes out as (stop, bus).
    physics().reportTriggerExit(stop, bus);
    EXPECT_FALSE(physics().overlapping(stop, bus));
    step();
    physics().reportCollision(bus, stop);

    // Reported events keep the order of their arguments, while the stays made by the step name
    // stop first.
    EXPECT_EQ(observed, (std::vector<std::string>{"enter bus stop", "stay stop bus", "stay stop bus", "exit stop bus",
                                                  "collision bus stop"}));
    EXPECT_EQ(busSeen.kinds(), (std::vector<std::string>{"enter", "stay", "stay", "exit", "collision"}));
    EXPECT_EQ(stopSeen.kinds(), (std::vector<std::string>{"enter", "stay", "stay", "exit", "collision"}));
    EXPECT_EQ(&busSeen.collisions.at(0).collider(), &stop);
}

TEST_F(PhysicsTest, SceneFilesPlaceBodiesAndCollidersAndNameAnyColliderAsCollider) {
    auto problems = loadText(R"({ "format": 1, "name": "depot", "objects": [
        { "id": "gate", "name": "Gate", "position": [3, 0, 0],
          "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0] } ] },
        { "id": "bus", "name": "Bus",
          "components": [ { "type": "BoxCollider" },
                          { "type": "Rigidbody", "velocity": [10, 0, 0], "constraints": "FreezeRotation", "mass": 2 } ] } ] })");
    ASSERT_TRUE(problems.empty()) << problems.front();
    installPhysics(e());  // installing twice keeps the one system
    GameObject* gate = e().findByPath("/Gate");
    GameObject* bus = e().findByPath("/Bus");
    ASSERT_TRUE(gate && bus);
    EXPECT_EQ(gate->getComponent<Collider>()->worldCenter(), (Vector3{3, 1, 0}));
    auto* rb = bus->getComponent<Rigidbody>();
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(bus->getComponent<Collider>()->attachedRigidbody(), rb);

    // Ten steps of 0.2 m put the bus at x = 2; its box reaches to 2.5 and the gate's begins at 2.
    step(10);
    EXPECT_TRUE(physics().overlapping(*gate->getComponent<Collider>(), *bus->getComponent<Collider>()));
}

// Still scenery waits in an index instead of being swept every step. That is only a short
// cut: with the index on or off, a world whose scenery is moved (itself or through a
// parent), switched off and on, reshaped from outside, deactivated, carried off by a new
// body, reparented under a body and destroyed, while free bodies push through it and
// kinematic ones sweep across it, hears the same contacts in the same order and leaves
// every body in the same place, bit for bit.
TEST_F(PhysicsTest, StillSceneryGivesExactlyWhatSweepingEveryColliderGives) {
    struct Outcome {
        std::vector<std::string> heard;
        // The highest stillCount() seen after a step, which tells whether the index was really in
        // use.
        std::size_t mostStill = 0;
    };
    // Plays one fixed script with the index on or off. Its random numbers come from one generator
    // with a fixed seed, so both runs must draw the same numbers in the same order; a draw that
    // depended on the index would make them incomparable.
    auto play = [this](bool indexed) {
        // The journal lines contain the frame number, so two runs can match only if restart() also
        // begins that count again.
        restart();
        installPhysics(e());
        physics().setStillIndex(indexed);
        Outcome out;
        Journal journal = std::make_shared<std::vector<std::string>>();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> spread(-60, 60), size(0.5f, 5), yaw(0, 360);
        GameObject& gate = placed("gate", {0, 0, 0});
        // Kept as Ref because the script destroys scenery at steps 60 and 90; a later pick may hit
        // a destroyed box and then has to come back null.
        std::vector<Ref<BoxCollider>> scenery;
        for (int i = 0; i < 400; ++i) {
            // One in ten hangs under the gate, so moving the gate shifts 40 colliders without
            // touching their own transforms.
            GameObject& g = placed("s" + std::to_string(i), {spread(rng), 0, spread(rng) * 0.3f}, i % 10 == 0 ? &gate : nullptr);
            auto& c = box(g, {size(rng), size(rng), size(rng)}, i % 3 == 0);
            g.transform().setEulerAngles({0, yaw(rng), 0});
            // 100 of the 400 boxes listen, and they share one journal with the bodies, so its text
            // also records the order between objects.
            if (i % 4 == 0)
                g.addComponent<Recorder>().journal = journal;
            scenery.emplace_back(&c);
        }
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 30; ++i) {
            Rigidbody& rb = mover("b" + std::to_string(i), {spread(rng), 0, spread(rng) * 0.3f},
                                  {spread(rng) * 0.1f, 0, spread(rng) * 0.05f});
            rb.isKinematic = i % 3 == 0;
            rb.getComponent<BoxCollider>()->size = {size(rng), 2, size(rng)};
            rb.gameObject().addComponent<Recorder>().journal = journal;
            bodies.push_back(&rb);
        }
        // Draws a number at each call and may return null. The callers below pick before they test
        // the step number, so a draw is spent whether or not the change is made.
        auto pick = [&]() -> BoxCollider* { return scenery[rng() % scenery.size()].get(); };
        for (int s = 1; s <= 150; ++s) {
            for (Rigidbody* rb : bodies)
                if (rb->isKinematic)
                    rb->movePosition(rb->position() + Vector3{0.7f, 0, -0.2f});
            if (BoxCollider* c = pick(); c && s % 3 == 0)
                c->transform().setPosition({spread(rng), 0, spread(rng) * 0.3f});
            if (s % 7 == 0)
                gate.transform().translate({1.5f, 0, 0.5f});
            if (BoxCollider* c = pick(); c && s % 11 == 0)
                c->setEnabled(!c->enabled());
            if (BoxCollider* c = pick(); c && s % 13 == 0) {
                // The size is written directly, so fieldsChanged() follows to report it; a box
                // waiting in the index has to be seen with its new shape.
                c->size = c->size * 1.5f;
                c->fieldsChanged();
            }
            if (BoxCollider* c = pick(); c && s % 17 == 0)
                c->gameObject().setActive(!c->gameObject().activeSelf());
            if (BoxCollider* c = pick(); c && (s == 40 || s == 95))
                c->gameObject().addComponent<Rigidbody>().velocity = {3, 0, 0};
            if (BoxCollider* c = pick(); c && (s == 60 || s == 90))
                e().destroy(c->gameObject());
            if (BoxCollider* c = pick(); c && s == 70)
                c->transform().setParent(&bodies[1]->transform());
            if (s == 100 || s == 140)
                bodies[2]->setEnabled(!bodies[2]->enabled());  // its box stands still for a while between
            step();
            out.mostStill = std::max(out.mostStill, physics().stillCount());
        }
        out.heard = *journal;
        for (Rigidbody* rb : bodies) {
            const Vector3 p = rb->position();
            char line[96];
            // %a writes a number exactly, in hexadecimal, so the comparison catches differences
            // that decimal rounding would hide.
            std::snprintf(line, sizeof line, "%s at %a %a %a", rb->gameObject().name.c_str(), p.x, p.y, p.z);
            out.heard.push_back(line);
        }
        return out;
    };

    const Outcome swept = play(false);
    const Outcome indexed = play(true);
    EXPECT_EQ(swept.mostStill, 0u);
    EXPECT_GT(indexed.mostStill, 300u) << "the scenery was indexed";
    const auto count = [&](const char* kind) {
        return std::count_if(swept.heard.begin(), swept.heard.end(), [&](const std::string& l) { return l.starts_with(kind); });
    };
    // Two silent runs would be equal too, so the comparison below needs proof that plenty was
    // heard.
    EXPECT_GT(count("enter"), 30);
    EXPECT_GT(count("collision"), 30);
    EXPECT_EQ(indexed.heard, swept.heard);
}

// A stay that nobody handles is not sent; one who starts listening while the pair goes on
// hears the very next step's stay, on the zone's object or on the body's.
TEST_F(PhysicsTest, AListenerAddedDuringAStayHearsTheNextStay) {
    auto& zone = volume("zone", {0, 0, 0}, {8, 2, 8});
    Rigidbody& bus = mover("bus", {0, 0, 0}, {0.5f, 0, 0});
    step(3);
    // The pair began at step 1. The late listener gets no enter for it, and its first line is the
    // stay of step 4.
    auto& zoneSeen = zone.gameObject().addComponent<Recorder>();
    step();
    EXPECT_EQ(*zoneSeen.journal, std::vector<std::string>{"stay zone bus @4"});
    auto& busSeen = bus.gameObject().addComponent<Recorder>();
    step();
    EXPECT_EQ(*busSeen.journal, std::vector<std::string>{"stay bus zone @5"});
}

// Hears entering only; the other contact hooks are the base's.
class EnterOnly : public Behaviour {
public:
    Journal journal = std::make_shared<std::vector<std::string>>();
    void onTriggerEnter(Collider& other) override {
        journal->push_back("enter " + gameObject().name + " " + other.gameObject().name + " @" +
                           std::to_string(Engine::current().time().frameCount));
    }
};
// Overrides nothing itself: it inherits every contact hook of the recorder.
class QuietRecorder : public Recorder {};
class NoContacts : public Behaviour {
public:
    void update() override {}
};

TEST(ContactHooks, EachTypeListensToExactlyTheHooksItOrItsBasesOverride) {
    using namespace engine::detail;
    // The comparison is limited to these four bits, so a type's other hooks, such as the update()
    // of NoContacts, play no part in it.
    constexpr std::uint8_t contacts = kHasTriggerEnter | kHasTriggerStay | kHasTriggerExit | kHasCollisionEnter;
    struct Case {
        const char* type;
        std::uint8_t bits;
        std::uint8_t expected;
    };
    for (const Case& c :
         {Case{"EnterOnly", hookBits<EnterOnly>(), kHasTriggerEnter}, Case{"Recorder", hookBits<Recorder>(), contacts},
          Case{"QuietRecorder", hookBits<QuietRecorder>(), contacts}, Case{"NoContacts", hookBits<NoContacts>(), 0},
          Case{"BoxCollider", hookBits<BoxCollider>(), 0}, Case{"Rigidbody", hookBits<Rigidbody>(), 0}})
        EXPECT_EQ(c.bits & contacts, c.expected) << c.type;
}

TEST_F(PhysicsTest, ContactsGoOnlyToTheBehavioursThatHandleThemInTheirOrderOnTheObject) {
    auto& zone = volume("zone", {0, 0, 0}, {2, 2, 2});
    GameObject& z = zone.gameObject();
    auto& first = z.addComponent<Recorder>();
    auto& enterOnly = z.addComponent<EnterOnly>();
    z.addComponent<NoContacts>();
    auto& last = z.addComponent<Recorder>();
    // A journal shared by all three shows the order they heard in.
    enterOnly.journal = last.journal = first.journal;
    mover("bus", {-3, 0, 0}, {10, 0, 0});

    step(9);  // enter at step 8, one stay at step 9

    // Three behaviours hear the enter but two hear the stay, because EnterOnly has no hook for it.
    EXPECT_EQ(*first.journal, (std::vector<std::string>{"enter zone bus @8", "enter zone bus @8", "enter zone bus @8",
                                                        "stay zone bus @9", "stay zone bus @9"}));
    // Registry-made behaviours carry their type's hooks too: a collider listens to nothing.
    EXPECT_EQ(z.addComponent(*Registry::global().find("BoxCollider")).hooks() & detail::kHasTriggerStay, 0);
}

TEST_F(PhysicsTest, AColliderFindsItsBodyAfterEveryChangeOfBodiesOrHierarchy) {
    GameObject& car = placed("car", {0, 0, 0});
    GameObject& door = placed("door", {0, 0, 0}, &car);
    GameObject& other = placed("other", {0, 0, 50});
    auto& collider = box(door);
    // From scratch: the nearest enabled body on the collider's object or its ancestors.
    auto expected = [&]() -> Rigidbody* {
        // Walks up from the collider, so a nearer body wins and a disabled one is passed over;
        // whether the objects are active is not asked.
        for (Transform* t = &collider.transform(); t; t = t->parent())
            for (Rigidbody* r : t->gameObject().getComponents<Rigidbody>())
                if (r->enabled())
                    return r;
        return nullptr;
    };
    // Filled in by the changes that add the bodies and used by later ones, so the changes have to
    // run in the listed order.
    Rigidbody* carBody = nullptr;
    Rigidbody* doorBody = nullptr;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes{
        {"nothing yet", [] {}},
        {"a body added to the parent", [&] { carBody = &car.addComponent<Rigidbody>(); }},
        {"a body added to the collider's own object", [&] { doorBody = &door.addComponent<Rigidbody>(); }},
        {"the nearer body disabled", [&] { doorBody->setEnabled(false); }},
        {"the nearer body enabled again", [&] { doorBody->setEnabled(true); }},
        {"the nearer body destroyed",
         [&] {
             // The step lets the destruction finish before the body is looked for again; doorBody
             // must not be used from here on.
             e().destroy(*doorBody);
             step();
         }},
        {"moved under a parent without a body", [&] { door.transform().setParent(&other.transform()); }},
        {"moved back under the car", [&] { door.transform().setParent(&car.transform()); }},
        {"the parent's object switched off and on",
         [&] {
             car.setActive(false);
             car.setActive(true);
         }},
        {"the parent's body destroyed with a frame",
         [&] {
             e().destroy(*carBody);
             step();
         }},
    };
    for (const Change& c : changes) {
        c.apply();
        EXPECT_EQ(collider.attachedRigidbody(), expected()) << "after " << c.what;
        // The second question must get the right answer too, whether it is looked up again or
        // remembered from the first.
        EXPECT_EQ(collider.attachedRigidbody(), expected()) << "asked twice after " << c.what;
    }
}

TEST_F(PhysicsTest, AStaticColliderThatGainsABodyStartsMeetingTriggers) {
    auto& zone = volume("zone", {0, 0, 0}, {4, 2, 4});
    auto& seen = zone.gameObject().addComponent<Recorder>();
    GameObject& cart = placed("cart", {0, 0, 0});
    box(placed("cargo", {0, 0, 0}, &cart));

    step();
    EXPECT_TRUE(seen.journal->empty()) << "no body yet: two static colliders never meet";

    // The body goes on the parent, and that is enough for the child's box. Neither object moves,
    // so the enter at step 2 comes from the new body alone.
    cart.addComponent<Rigidbody>().isKinematic = true;
    step();
    EXPECT_EQ(*seen.journal, std::vector<std::string>{"enter zone cargo @2"});
}

}  // namespace
