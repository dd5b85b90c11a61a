#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"

namespace testing_support {

// An engine with an in-memory store and a quiet log, plus helpers to build small
// scenes in code or from JSON text.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    void TearDown() override { engine.reset(); }

    void restart(engine::EngineConfig config = quietConfig()) {
        engine.reset();
        engine = std::make_unique<engine::Engine>(std::move(config));
    }
    static engine::EngineConfig quietConfig() {
        engine::EngineConfig c;
        c.echoLog = false;
        return c;
    }

    engine::Engine& e() { return *engine; }
    engine::GameObject& object(std::string name = "obj", engine::GameObject* parent = nullptr) {
        return engine->createObject(std::move(name), parent ? &parent->transform() : nullptr);
    }
    void runFor(double seconds) { engine->runFor(seconds); }
    void frames(int n) { engine->runFrames(n); }

    // Reads a scene from JSON text and makes it the active scene now.
    std::vector<std::string> loadText(const std::string& json, const std::string& name = "test.json") {
        std::vector<std::string> problems;
        auto doc = engine::readSceneText(json, name, engine->registry(), engine->assets(), problems);
        if (doc) {
            engine->unloadScene(engine->activeSceneHandle());
            engine->setActiveScene(engine->newSceneHandle());
            engine::instantiateDocument(*doc, *engine);
        }
        return problems;
    }

    std::unique_ptr<engine::Engine> engine;
};

}  // namespace testing_support
