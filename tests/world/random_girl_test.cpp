/*
 * Shows and hides a figure many times and records which of its children are on. Each showing
 * switches on one of the first three and switches none off, so the set of visible children can
 * only grow.
 */
#include "world/random_girl.h"

#include <set>

#include "script_scene.h"

using namespace world_testing;

namespace {

class RandomGirlTest : public ScriptScene {
protected:
    engine::GameObject& figure(int children) {
        // Built inactive, so the component's first showing is the test's own setActive(true), when
        // the children are already in place.
        engine::GameObject& g = inactive("Girl");
        for (int i = 0; i < children; ++i) inactive("Look" + std::to_string(i), &g);
        g.addComponent<busline::randomGirl>();
        return g;
    }
    std::set<int> shown(engine::GameObject& g) {
        std::set<int> on;
        for (int i = 0; i < g.transform().childCount(); ++i)
            if (g.transform().child(i)->gameObject().activeSelf())
                on.insert(i);
        return on;
    }
};

TEST_F(RandomGirlTest, EachShowingSwitchesOnOneOfTheFirstThreeAndKeepsEarlierPicks) {
    engine::GameObject& g = figure(4);
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        g.setActive(true);
        std::set<int> now = shown(g);
        // The new pick may repeat an earlier one, so the count may stand still but must not drop.
        EXPECT_GE(now.size(), seen.size());
        EXPECT_FALSE(now.count(3));  // only children 0 to 2 are drawn
        seen = now;
        g.setActive(false);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));  // sixty draws reach each of the three
}

TEST_F(RandomGirlTest, AFigureWithTooFewChildrenLogsAndCarriesOn) {
    engine::GameObject& g = figure(0);
    g.setActive(true);
    // The missing child is reported in one log line that does not count as an error.
    EXPECT_EQ(linesWith("randomGirl"), 1);
    EXPECT_EQ(errorCount(), 0);
}

}  // namespace
