#pragma once

#include <string>
#include <vector>

#include "platform/components/components_register.h"
#include "platform/services/ads_services_register.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_register.h"

#include "ads/ads_register.h"
#include "ads/placements_register.h"
#include "garage/garage_register.h"
#include "level/level_register.h"
#include "menus/menus_register.h"
#include "state/state_fixture.h"
#include "state/state_register.h"

namespace menus_tests {

// Every type the menu and garage scenes name, registered before any engine starts.
inline void registerTypes() {
    static const bool done = [] {
        auto& r = engine::Registry::global();
        engine::registerComponentTypes(r);
        engine::registerUiTypes(r);
        busline::registerAdsTypes(r);
        busline::registerPlacementTypes(r);
        busline::registerStateTypes(r);
        busline::registerLevelTypes(r);
        busline::registerMenuTypes(r);
        busline::registerGarageTypes(r);
        return true;
    }();
    (void)done;
}

// The seven build scenes of the state tests (each a marker and fillers), with the UI and
// component systems installed. Menu screens are loaded from JSON text into the active
// scene with `open`, which runs the first frame (start hooks).
class MenuTest : public state_tests::StateTest {
protected:
    void SetUp() override {
        registerTypes();
        StateTest::SetUp();
        engine::installUiSystems(e());
        engine::installComponentSystems(e());
    }

    // `objects`: JSON objects, comma separated. The screen becomes the menu scene (build
    // index 1), so level launches leave it as they do in the game.
    void open(const std::string& objects) {
        setScene(1, objects);
        load(1);
        frames(1);
    }

    bool active(const std::string& path) { return find(path).activeInHierarchy(); }
    std::string text(const std::string& path) { return component<engine::Text>(path).text; }
    int cash() { return e().store().getInt("TotalCash"); }
    void setInt(const char* key, int value) { e().store().setInt(key, value); }
    int getInt(const char* key) { return e().store().getInt(key); }
    std::size_t linesContaining(const std::string& fragment) const {
        std::size_t n = 0;
        for (const auto& l : engine->log().lines())
            if (l.text.find(fragment) != std::string::npos)
                ++n;
        return n;
    }
    std::size_t errors() const { return engine->log().errorCount(); }

    // A plain object with a Text label, for coin labels and marks.
    static std::string label(const std::string& id, bool activeSelf = true) {
        return R"({"id":")" + id + R"(","name":")" + id + R"(","active":)" + (activeSelf ? "true" : "false") +
               R"(,"components":[{"type":"Text"}]})";
    }
    static std::string plain(const std::string& id, bool activeSelf = true, const std::string& parent = "") {
        return R"({"id":")" + id + R"(","name":")" + id + R"(","active":)" + (activeSelf ? "true" : "false") +
               (parent.empty() ? "" : R"(,"parent":")" + parent + "\"") + "}";
    }
    static std::string button(const std::string& id, const std::string& parent = "", const std::string& extra = "") {
        return R"({"id":")" + id + R"(","name":")" + id + "\"" + (parent.empty() ? "" : R"(,"parent":")" + parent + "\"") +
               R"(,"components":[{"type":"Button"})" + extra + "]}";
    }
    // The menu controller with two coin labels, as every menu screen expects it.
    static std::string menuController(const std::string& fields = "") {
        return label("coins1") + "," + label("coins2") +
               R"(,{"id":"menu","name":"menu","components":[{"type":"sceneSwitchManager",
                   "coinddisplaytext":["#coins1","#coins2"])" +
               fields + "}]}";
    }
};

}  // namespace menus_tests
