#include "state/coins.h"

#include <cstdint>

#include "state/saved_keys.h"
#include "support/engine_fixture.h"

namespace {

class CoinsTest : public testing_support::EngineTest {};

// One adder for every screen: a balance pushed past either end of the 32-bit range
// wraps around, and a charge of any 32-bit price is defined.
TEST_F(CoinsTest, TheBalanceWrapsAtTheThirtyTwoBitEnds) {
    constexpr std::int32_t kMax = 2147483647;
    constexpr std::int32_t kMin = -kMax - 1;
    struct Case {
        std::int32_t before;
        std::int64_t amount;
        std::int32_t after;
    };
    const Case cases[] = {
        {2147483600, 100, -2147483596},
        {kMax, 1, kMin},
        {kMin, -1, kMax},
        {0, -std::int64_t{kMin}, kMin},  // charging a price of -2147483648
        {-50, 30, -20},
        {500, -200, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.amount);
        e().store().setInt(busline::keys::TotalCash, c.before);
        EXPECT_EQ(busline::addCoins(c.amount), c.after);
        EXPECT_EQ(e().store().getInt(busline::keys::TotalCash), c.after);
    }
}

}  // namespace
