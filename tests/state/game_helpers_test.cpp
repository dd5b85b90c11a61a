#include "state/game_helpers.h"

#include <functional>
#include <string>
#include <vector>

#include "state/saved_keys.h"
#include "support/engine_fixture.h"

namespace {

using busline::keys::LevelToPlay;
using engine::GameObject;
using engine::Ref;

class GameHelpersTest : public testing_support::EngineTest {};

enum class Outcome { Picked, OutOfRange, Unset };

// The message of the E that `pick` throws; empty, and a failure, when it throws none.
template <class E>
std::string thrown(const std::function<GameObject*()>& pick) {
    try {
        pick();
    } catch (const E& error) {
        return error.what();
    }
    ADD_FAILURE() << "no throw";
    return {};
}

// The checked picks every game folder shares: an index outside the array names the array,
// the value and (for a saved index) the key; an unset element is refused by the two
// live picks and handed back as it is by pickAt.
TEST_F(GameHelpersTest, PicksNameTheArrayTheIndexAndWhereTheIndexCameFrom) {
    GameObject& first = object("First");
    GameObject& third = object("Third");
    GameObject& gone = object("Gone");
    const std::vector<Ref<GameObject>> items = {&first, nullptr, &third, &gone};
    engine::destroy(gone);
    frames(1);

    struct Case {
        const char* name;
        std::int32_t saved;                 // stored under LevelToPlay first
        std::function<GameObject*()> pick;  // the pick under test
        Outcome outcome;
        GameObject* picked;   // for Outcome::Picked
        const char* message;  // the whole message otherwise
    };
    const Case cases[] = {
        {"saved, set", 2, [&] { return &busline::pickSaved(items, LevelToPlay, "levels"); }, Outcome::Picked, &third, ""},
        {"saved, past the end", 4, [&] { return &busline::pickSaved(items, LevelToPlay, "levels"); }, Outcome::OutOfRange,
         nullptr, "\"LevelToPlay\" = 4 is outside levels (size 4)"},
        {"saved, negative", -1, [&] { return &busline::pickSaved(items, LevelToPlay, "levels"); }, Outcome::OutOfRange, nullptr,
         "\"LevelToPlay\" = -1 is outside levels (size 4)"},
        {"saved, unset", 1, [&] { return &busline::pickSaved(items, LevelToPlay, "levels"); }, Outcome::Unset, nullptr,
         "levels[1] (\"LevelToPlay\") is not set or was destroyed"},
        {"saved, destroyed", 3, [&] { return &busline::pickSaved(items, LevelToPlay, "levels"); }, Outcome::Unset, nullptr,
         "levels[3] (\"LevelToPlay\") is not set or was destroyed"},
        {"drawn, set", 0, [&] { return &busline::pickLive(items, 0, "drivers"); }, Outcome::Picked, &first, ""},
        {"drawn, past the end", 0, [&] { return &busline::pickLive(items, 9, "drivers"); }, Outcome::OutOfRange, nullptr,
         "index 9 is outside drivers (size 4)"},
        {"drawn, unset", 0, [&] { return &busline::pickLive(items, 1, "drivers"); }, Outcome::Unset, nullptr,
         "drivers[1] is not set or was destroyed"},
        {"scene index, as held", 0, [&] { return busline::pickAt(items, 1, "buses").get(); }, Outcome::Picked, nullptr, ""},
        {"scene index with a source", 0, [&] { return busline::pickAt(items, 5, "buses", "\"SelectedBus\"").get(); },
         Outcome::OutOfRange, nullptr, "\"SelectedBus\" = 5 is outside buses (size 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e().store().setInt(LevelToPlay, c.saved);
        switch (c.outcome) {
            case Outcome::Picked:
                EXPECT_EQ(c.pick(), c.picked);
                break;
            case Outcome::OutOfRange:
                EXPECT_EQ(thrown<engine::IndexOutOfRange>(c.pick), c.message);
                break;
            case Outcome::Unset:
                EXPECT_EQ(thrown<engine::MissingReference>(c.pick), c.message);
                break;
        }
    }
}

}  // namespace
