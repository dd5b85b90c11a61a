#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "platform/components/components_register.h"
#include "platform/core/scene_manager.h"
#include "platform/services/services_register.h"
#include "platform/ui/ui_register.h"

#include "state/saved_keys.h"
#include "state/state_register.h"
#include "support/engine_fixture.h"

namespace state_tests {

// Types before any engine, so each engine start resets their statics.
inline void registerTypes() {
    static const bool done = [] {
        auto& r = engine::Registry::global();
        engine::registerComponentTypes(r);
        engine::registerUiTypes(r);
        busline::registerStateTypes(r);
        return true;
    }();
    (void)done;
}

// An engine whose content directory holds the seven build scenes. Each scene has a root
// "Scene<i>" marker; a test may give a scene its own objects before loading it.
class StateTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        registerTypes();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';  // parameterised test names
        dir = std::filesystem::temp_directory_path() / ("busline-state-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        for (int i = 0; i < 7; ++i) setScene(i, "");
        start();
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    // A process start over the same content and (in-memory) store contents.
    void start() {
        engine::EngineConfig c = quietConfig();
        c.contentDir = dir;
        c.buildList = busline::scenes::buildList();
        restart(c);
        engine::installServices(e());
    }

    // `objects` is extra JSON objects (comma separated) after the marker and the fillers.
    void setScene(int index, const std::string& objects) {
        std::string all = R"([{"id":"marker","name":"Scene)" + std::to_string(index) + R"("})";
        // Enough objects that a background load takes the engine's full few frames.
        for (int k = 0; k < 19; ++k) all += R"(,{"id":"filler)" + std::to_string(k) + R"(","name":"Filler"})";
        if (!objects.empty())
            all += "," + objects;
        all += "]";
        std::ofstream(dir / "scenes" / busline::scenes::buildList().at(static_cast<std::size_t>(index)))
            << R"({"format":1,"name":"s)" << index << R"(","objects":)" << all << "}";
    }

    void load(int index) { ASSERT_TRUE(e().scenes().loadNow(index)) << "scene " << index; }
    int scene() { return e().scenes().activeSceneIndex(); }
    engine::GameObject& find(const std::string& path) {
        engine::GameObject* g = e().findByPath(path);
        if (!g)
            throw std::runtime_error("no object " + path);
        return *g;
    }
    template <class T>
    T& component(const std::string& path) {
        T* c = find(path).getComponent<T>();
        if (!c)
            throw std::runtime_error("no component on " + path);
        return *c;
    }

    std::filesystem::path dir;
};

}  // namespace state_tests
