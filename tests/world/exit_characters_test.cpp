/*
 * Looks up turnOffCharacter by name in the type's method table and calls it with an empty
 * argument, so the test covers the registration as well as the effect on the object.
 */
#include "world/exit_characters.h"

#include "world/reactor_scene.h"

using namespace world_testing;

namespace {

class ExitCharactersTest : public ReactorTest {};

TEST_F(ExitCharactersTest, TheEndOfTheExitWalkTakesThePassengerAway) {
    engine::GameObject& p = object("passenger");
    auto& ex = p.addComponent<busline::exitCharacters>();
    // Bound the way the walk's animation event calls it.
    const engine::TypeInfo* type = ex.typeInfo();
    ASSERT_NE(type, nullptr);
    const engine::MethodInfo* m = type->findMethod("turnOffCharacter");
    ASSERT_NE(m, nullptr);
    m->call(ex, engine::Arg{});
    EXPECT_FALSE(p.activeSelf());
}

}  // namespace
