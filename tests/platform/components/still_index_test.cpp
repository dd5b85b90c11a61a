#include "platform/components/still_index.h"

#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Box {
    Vector3 min, max;
};

bool meet(const Box& a, const Box& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
           b.min.z <= a.max.z;
}

// Boxes of every size the index files differently (a pebble, a house, a street, a
// motorway, a coastline, a continent) at places from the origin to far beyond where cell
// numbers run out.
Box randomBox(std::mt19937& rng) {
    static const float sizes[] = {0.1f, 3, 40, 300, 3000, 30000, 5e6f};
    static const float reach[] = {50, 5000, 1e6f, 1e12f};
    std::uniform_real_distribution<float> unit(-1, 1), share(0.1f, 1);
    const float s = sizes[rng() % std::size(sizes)];
    const float r = reach[rng() % std::size(reach)];
    const Vector3 c{unit(rng) * r, unit(rng) * 5, unit(rng) * r};
    const Vector3 h{s * share(rng), share(rng) * 3, s * share(rng)};
    return {c - h, c + h};
}

}  // namespace

TEST(StillIndex, AQueryReportsEachFiledBoxItMeetsOnceAndNothingElse) {
    std::mt19937 rng(3);
    StillIndex index;
    std::vector<Box> filed;
    std::vector<bool> present;
    auto check = [&](int round) {
        for (int q = 0; q < 300; ++q) {
            const Box probe = randomBox(rng);
            std::multiset<StillIndex::Id> got;
            index.query(probe.min, probe.max, [&](StillIndex::Id id) { got.insert(id); });
            std::multiset<StillIndex::Id> expected;
            for (StillIndex::Id id = 0; id < filed.size(); ++id)
                if (present[id] && meet(filed[id], probe))
                    expected.insert(id);
            ASSERT_EQ(got, expected) << "round " << round << ", query " << q;
        }
    };
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const Box b = randomBox(rng);
            const StillIndex::Id id = index.insert(b.min, b.max);
            if (id >= filed.size()) {
                filed.resize(id + 1);
                present.resize(id + 1);
            }
            ASSERT_FALSE(present[id]) << "an id in use was handed out again";
            filed[id] = b;
            present[id] = true;
        }
    };
    add(2000);
    check(1);
    for (StillIndex::Id id = 0; id < filed.size(); id += 2) {
        index.remove(id);
        present[id] = false;
    }
    index.remove(0);  // removing twice is harmless
    check(2);
    add(700);  // reuses the freed ids
    check(3);
    std::size_t live = 0;
    for (bool p : present) live += p;
    EXPECT_EQ(index.size(), live);

    // Touching counts, as in the physics' own bounds test.
    StillIndex edge;
    edge.insert({0, 0, 0}, {8, 1, 8});
    int met = 0;
    edge.query({8, 1, 8}, {9, 2, 9}, [&](StillIndex::Id) { ++met; });
    EXPECT_EQ(met, 1);
}

// Bounds past where cell numbers run out, at both ends at once (a collider scaled up by a
// script, a query around it): filed and found like any other box, in no time.
TEST(StillIndex, BoxesAndQueriesAcrossEveryCellStayCorrect) {
    constexpr float kFar = 1e30f;
    std::vector<Box> filed;
    for (int i = 0; i < 20; ++i) {  // more than a short list, so queries walk the cells
        const float x = static_cast<float>(i) * 3.0f;
        filed.push_back({{x, 0, 0}, {x + 1, 1, 1}});
    }
    filed.push_back({{-kFar, 0, -kFar}, {kFar, 1, kFar}});        // across every cell of every size
    filed.push_back({{kFar, 0, kFar}, {kFar * 2, 1, kFar * 2}});  // far out
    filed.push_back({{-9e9f, 0, -5}, {9e9f, 1, 5}});              // from the first cell to the last at 8 m
    StillIndex index;
    for (const Box& b : filed) index.insert(b.min, b.max);
    const Box queries[] = {
        {{-kFar, -1, -kFar}, {kFar, 2, kFar}}, {{-9e9f, 0, 0}, {9e9f, 1, 0.5f}},          {{0.5f, 0, 0}, {0.6f, 1, 1}},
        {{kFar, 0, kFar}, {kFar, 1, kFar}},    {{-5e12f, 0, -5e12f}, {5e12f, 1, -4e12f}},
    };
    for (const Box& q : queries) {
        std::multiset<StillIndex::Id> got, expected;
        index.query(q.min, q.max, [&](StillIndex::Id id) { got.insert(id); });
        for (StillIndex::Id id = 0; id < filed.size(); ++id)
            if (meet(filed[id], q))
                expected.insert(id);
        EXPECT_EQ(got, expected) << "query from x " << q.min.x << " to " << q.max.x;
    }
}
