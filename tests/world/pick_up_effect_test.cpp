/*
 * Checks the effect that spawn() hangs on the bus: a copy of one of the given templates, made a
 * child of the bus, which removes itself after three seconds. An empty template list gives a
 * warning and a null result.
 */
#include "world/pick_up_effect.h"

#include "world/reactor_scene.h"

using namespace world_testing;

namespace {

class PickUpEffectTest : public ReactorTest {
protected:
    // Counts only warnings whose whole text matches, so a longer line containing the same words is
    // not counted.
    int warnings(const std::string& text) {
        int n = 0;
        for (const auto& line : e().log().lines())
            if (line.level == engine::LogLevel::Warning && line.text == text)
                ++n;
        return n;
    }
};

TEST_F(PickUpEffectTest, RidesThreeUnitsAboveTheBusForThreeSeconds) {
    engine::GameObject& bus = object("bus");
    bus.transform().setPosition({10, 0, 20});
    // The bus is moved and turned so that the local checks below mean something: the copy takes on
    // the bus's place and heading, with 3 units of height added.
    bus.transform().setEulerAngles({0, 45, 0});
    engine::GameObject& sparkle = object("sparkle");
    engine::GameObject& stars = object("stars");
    std::vector<engine::Ref<engine::GameObject>> templates{&sparkle, &stars};

    engine::GameObject* copy = busline::PickUpEffect::spawn(templates, bus);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &sparkle);
    EXPECT_NE(copy, &stars);
    // Either template may be picked. Only the start of the name is compared, so a suffix on the
    // copy's name does no harm.
    EXPECT_TRUE(copy->name.rfind("sparkle", 0) == 0 || copy->name.rfind("stars", 0) == 0) << copy->name;
    EXPECT_EQ(copy->transform().parent(), &bus.transform());
    EXPECT_EQ(copy->transform().localPosition(), (engine::Vector3{0, 3, 0}));
    EXPECT_EQ(copy->transform().localRotation(), engine::Quaternion::identity());
    // A Ref turns false once its object is destroyed, which a plain pointer could not show.
    engine::Ref<engine::GameObject> held = copy;
    runFor(2.9);
    EXPECT_TRUE(held);
    runFor(0.2);
    EXPECT_FALSE(held);
    EXPECT_TRUE(sparkle.activeSelf());
}

TEST_F(PickUpEffectTest, WithoutTemplatesItWarnsAndSpawnsNothing) {
    engine::GameObject& bus = object("bus");
    EXPECT_EQ(busline::PickUpEffect::spawn({}, bus), nullptr);
    EXPECT_EQ(bus.transform().childCount(), 0);
    EXPECT_EQ(warnings("No prefabs assigned to the array."), 1);
}

}  // namespace
