// How the window packs scenery instances for drawing (no display needed).
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/components/scenery_instances.h"

#include "app/desktop/meshes.h"
#include "app/desktop/render_lamps.h"
#include "app/game/engine_factory.h"

namespace {

using app::desktop::InstanceBuffer;
using app::desktop::kInstanceFloats;
using engine::Vector3;

TEST(InstanceBatchTest, ChunksCoverEveryDrawnInstanceOnceAndHoldThemInTheirSpheres) {
    engine::EngineConfig config;
    config.echoLog = false;
    auto game = app::makeEngine(config);
    auto& s = game->createObject("Scenery").addComponent<engine::SceneryInstances>();
    s.palette = {{1, 0, 0, 1}, {0, 0, 1, 0.5f}, {0, 1, 0, 0}, {NAN, 2, 9, 1}};
    // A street of 300 instances over 600 m, every fifth see-through, every seventh invisible,
    // some turned; one with a colour of numbers that are not all drawable.
    std::vector<float> numbers;
    int invisible = 0;
    for (int i = 0; i < 300; ++i) {
        float colour = i % 7 == 0 ? 2 : (i % 5 == 0 ? 1 : 0);
        invisible += colour == 2;
        numbers.insert(numbers.end(),
                       {static_cast<float>(i) * 2 - 300, 0.5f * static_cast<float>(i % 3), static_cast<float>(i % 11) * 9,
                        static_cast<float>(i) * 15, 3, 1.0f + static_cast<float>(i % 4), 2, colour});
    }
    numbers.insert(numbers.end(), {5, 5, 5, 0, 1, 1, 1, 3});
    s.instances = numbers;
    s.fieldsChanged();
    ASSERT_EQ(s.drawn().size(), 301u);

    const InstanceBuffer b = app::desktop::packInstances(s);
    ASSERT_EQ(b.count(), 301u - static_cast<unsigned>(invisible));
    ASSERT_EQ(b.data.size(), b.count() * kInstanceFloats);
    std::uint32_t next = 0;
    bool seenTransparent = false;
    for (const auto& c : b.chunks) {
        EXPECT_EQ(c.first, next) << "chunks are consecutive runs";
        next += c.count;
        // Opaque chunks first, then the see-through ones.
        EXPECT_TRUE(c.transparent || !seenTransparent);
        seenTransparent |= c.transparent;
        std::set<std::pair<long, long>> cells;
        for (std::uint32_t i = c.first; i < c.first + c.count; ++i) {
            const float* n = &b.data[i * kInstanceFloats];
            const Vector3 centre{n[0], n[1], n[2]}, size{n[4], n[5], n[6]};
            EXPECT_LE((centre - c.centre).magnitude() + 0.5f * size.magnitude(), c.radius + 1e-3f);
            EXPECT_EQ(n[10] < 0.999f, c.transparent);
            for (int k = 7; k < 11; ++k) EXPECT_TRUE(std::isfinite(n[k]) && n[k] >= 0 && n[k] <= 4) << k;
            cells.insert({std::lround(std::floor(n[0] / app::desktop::kInstanceChunkSize)),
                          std::lround(std::floor(n[2] / app::desktop::kInstanceChunkSize))});
        }
        EXPECT_EQ(cells.size(), 1u) << "a chunk is one square of ground";
    }
    EXPECT_EQ(next, b.count());
    EXPECT_TRUE(seenTransparent);
    // 600 m by 90 m of street in 32 m squares: at most 20 x 4 squares of each kind.
    EXPECT_LE(b.chunks.size(), 160u);
    // Yaws go to the shader in radians.
    for (const auto& in : s.drawn())
        if (in.position.x == b.data[0] && in.position.z == b.data[2]) {
            EXPECT_NEAR(b.data[3], in.yaw * engine::kDeg2Rad, 1e-4f);
        }
}

TEST(SceneLampTest, EveryInstanceOfALitComponentIsALampAtTheTopOfItsBox) {
    engine::EngineConfig config;
    config.echoLog = false;
    auto game = app::makeEngine(config);
    engine::GameObject& street = game->createObject("Lamps");
    street.transform().setPosition({100, 0, -50});
    street.transform().setLocalScale({2, 2, 2});
    auto& s = street.addComponent<engine::SceneryInstances>();
    s.palette = {{1, 1, 1, 1}};
    // Two lamp posts 7 m high; the third's size is broken, so it is neither drawn nor a lamp.
    s.instances = {0, 3.5f, 0, 0, 0.6f, 7, 1.8f, 0, 10, 3.5f, 4, 90, 0.6f, 7, 1.8f, 0, 20, 3.5f, 0, 0, 0, 7, 1.8f, 0};
    s.fieldsChanged();
    std::vector<app::desktop::SceneLamp> lamps;
    app::desktop::appendLamps(s, lamps);
    EXPECT_TRUE(lamps.empty());  // no light: no lamps

    s.light = 12;
    app::desktop::appendLamps(s, lamps);
    ASSERT_EQ(lamps.size(), 2u);
    EXPECT_NEAR(lamps[0].position.x, 100, 1e-4);
    EXPECT_NEAR(lamps[0].position.y, 14, 1e-4);
    EXPECT_NEAR(lamps[0].position.z, -50, 1e-4);
    EXPECT_NEAR(lamps[1].position.x, 120, 1e-4);
    EXPECT_NEAR(lamps[1].position.y, 14, 1e-4);
    EXPECT_NEAR(lamps[1].position.z, -42, 1e-4);
    EXPECT_FLOAT_EQ(lamps[0].reach, 24);
    EXPECT_FLOAT_EQ(lamps[0].height, 14);
}

}  // namespace
