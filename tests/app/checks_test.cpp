#include "app/headless/checks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/game/engine_factory.h"

namespace app::headless {
namespace {

class Checks : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineConfig c;
        c.echoLog = false;
        game = makeEngine(c);
    }
    Check parse(const std::string& line) {
        LexedLine l = lexLine(line);
        EXPECT_TRUE(l.error.empty()) << line;
        return parseCheck(l.tokens, 0, l.tokens.size(), game->registry());
    }
    std::unique_ptr<engine::Engine> game;
};

// Every way of comparing one number, at and just past its edges.
TEST_F(Checks, ComparisonsHoldAtTheirEdgesOnly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* compared;
        double value;
        bool holds;
    } cases[] = {
        {"5", 5.00005, true},
        {"5", 5.001, false},
        {"== 5", 4.99995, true},
        {"5 within 0.5", 5.5, true},
        {"5 within 0.5", 4.49, false},
        {"== 5 within 1", 6, true},
        {"< 5", 4.999, true},
        {"< 5", 5, false},
        {"<= 5", 5, true},
        {"> 36", 36, false},
        {">= 36", 36, true},
        {">= 36", 35.99, false},
        {"between 1 2", 1, true},
        {"between 1 2", 2, true},
        {"between 1 2", 2.001, false},
        {"between -1 1", -1.5, false},
        {">= 0", nan, false},
        {"between 0 1", nan, false},
    };
    for (const auto& c : cases) {
        Check check = parse(std::string("timescale ") + c.compared);
        ASSERT_TRUE(check.numeric) << c.compared;
        EXPECT_EQ(check.compare.holds(c.value), c.holds) << c.compared << " at " << c.value;
    }
}

// Headings and Euler angles compare the short way round; bounds compare the plain number.
TEST_F(Checks, AnglesCompareTheShortWayRound) {
    struct Case {
        const char* compared;
        double degrees;
        bool holds;
    } cases[] = {
        {"0", 359.99995, true}, {"359 within 2", 0.5, true}, {"1 within 2", 359.5, true}, {"-30", 330, true},
        {"390", 30, true},      {"90 within 5", 270, false}, {"< 180", 350, false},       {"between 300 360", 330, true},
    };
    for (const auto& c : cases) {
        Check check = parse(std::string("heading /Bus ") + c.compared);
        EXPECT_EQ(check.compare.holds(c.degrees, true), c.holds) << c.compared << " at " << c.degrees;
    }
}

// A whole vector holds when each number is within 1e-4, or, with `within D`, when the
// difference is at most D long: each number may be within D while the whole is not.
TEST_F(Checks, VectorsCompareByTheLengthOfTheDifference) {
    Check exact = parse("position /Bus 1 2 3");
    EXPECT_TRUE(exact.vector.holds({1.00005, 2, 2.99995}));
    EXPECT_FALSE(exact.vector.holds({1.001, 2, 3}));
    Check near = parse("position /Bus 1 2 3 within 0.5");
    EXPECT_TRUE(near.vector.holds({1.3, 2.3, 3}));
    EXPECT_FALSE(near.vector.holds({1.4, 2.4, 3}));
    EXPECT_FALSE(near.vector.holds({1, 2, std::numeric_limits<double>::infinity()}));
    Check colour = parse("color /Fill 1 0 0");
    EXPECT_EQ(colour.vector.values, (std::vector<double>{1, 0, 0, 1})) << "A left out is 1";
    Check one = parse("velocity /Bus z > 4");
    ASSERT_TRUE(one.component.has_value());
    EXPECT_EQ(*one.component, 2u);
}

// Each check reads its words by its own usage: a check's name alone asks for the rest in
// the words of that check's form. The names come from the list an unknown check shows, so
// every check there is covered.
TEST_F(Checks, EachCheckAloneAsksForItsOwnForm) {
    std::string known;
    try {
        parse("frobnicate");
        FAIL() << "an unknown check reads";
    } catch (const ScenarioError& e) {
        known = e.what();
    }
    const std::string head = "unknown check frobnicate (one of: ";
    ASSERT_EQ(known.rfind(head, 0), 0u) << known;
    known = known.substr(head.size(), known.size() - head.size() - 1);
    std::vector<std::string> words;
    for (std::size_t at = 0; at <= known.size();) {
        std::size_t comma = std::min(known.find(", ", at), known.size());
        words.push_back(known.substr(at, comma - at));
        at = comma + 2;
    }
    ASSERT_FALSE(words.empty());
    for (const auto& w : words) {
        SCOPED_TRACE(w);
        try {
            parse(w);
            ADD_FAILURE() << "reads without its words";
        } catch (const ScenarioError& e) {
            const std::string message = e.what();
            if (w == "field")  // its first word is the field, which has its own form
                EXPECT_EQ(message, "a field is missing: write Type.field");
            else
                EXPECT_EQ(message.rfind("too few words: write " + w + " ", 0), 0u) << message;
        }
    }
    EXPECT_THROW(parse("\"scene\" 1"), ScenarioError) << "a quoted word is never a check's name";
}

}  // namespace
}  // namespace app::headless
