/*
 * Gives the ad tests an engine with simulated services and a JSON scene of the ad facade. SetUp
 * registers types, starts the engine, installs the services and builds the document, but loads
 * nothing. A test edits the document through component() and its shortcuts, then calls boot() or
 * bootLoaded(), and only then uses ads(), mgr() and the lookups behind them. fresh() repeats the
 * engine part for tests that need several runs with the same document.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/registry.h"
#include "platform/services/ad_network.h"
#include "platform/services/ads_services_register.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/services/services_register.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_register.h"

#include "ads/admob_manager.h"
#include "ads/ads_controller.h"
#include "ads/ads_register.h"
#include "support/engine_fixture.h"

namespace ads_testing {

using nlohmann::json;

// A small scene holding the ad facade with its manager, consent component, countdown
// panel and black cover, against the simulated network. `facade` is the scene document
// before loading, so a test can change any field first.
class AdsTest : public testing_support::EngineTest {
protected:
    // Types are registered before anything loads, because the scene names its components by type
    // string. The document is built last, so a derived SetUp must call this one before adding
    // objects to it.
    void SetUp() override {
        engine::registerUiTypes(engine::Registry::global());
        busline::registerAdsTypes(engine::Registry::global());
        EngineTest::SetUp();
        install();
        facade = defaultScene();
    }

    // The services belong to one engine instance, so this has to run again after each restart.
    void install() {
        engine::installServices(e());
        engine::installAdServices(e());
    }
    // A new process with the services installed; the scene document is kept.
    void fresh() {
        // The new engine's log has its own lines, so the cursor goes back to zero; otherwise
        // newLines() would skip the first ones. References taken from ads(), mgr() or find()
        // before this call must not be used after it.
        restart();
        install();
        seen_ = 0;
    }

    static json unit(const std::string& id) { return {{"ANDROID", id}, {"IOS", "ios-" + id}}; }

    static json defaultScene() {
        json banners = json::array();
        // The two arrays run in parallel by banner slot: slot 3, for example, is "Top" with
        // "adaptiveSize". The named banner calls in the tests rely on this order.
        const char* positions[] = {"Bottom", "TopRight", "BottomLeft", "Top", "BottomLeft", "BottomRight"};
        const char* sizes[] = {"Banner", "Banner", "MediumRectangle", "adaptiveSize", "Banner", "Banner"};
        for (int i = 0; i < 6; ++i) {
            // Banner ids carry a space on each side, unlike the other units, so slot 1 holds "
            // banner-1 ".
            json b = unit(" banner-" + std::to_string(i) + " ");
            b["_AdPosition"] = positions[i];
            b["adSize"] = sizes[i];
            banners.push_back(b);
        }
        json manager = {{"type", "AdmobManager"},
                        {"_consentController", "#ads:ConsentController"},
                        {"_BannerAdUnit", banners},
                        {"_InterstitialAdUnit", json::array({unit("inter-0")})},
                        {"_RewardedAdUnit", json::array({unit("rewarded-0")})},
                        {"_RewardedInterstitalAdUnit", json::array({unit("rinter-0")})},
                        {"_AppOpenAdUnit", unit("appopen")}};
        // A reference such as "#ads:AdmobManager" gives an object id and then a component type on
        // it; "#canvas" alone points at the object itself.
        json controller = {{"type", "AdsController"},
                           {"TestMode", false},
                           {"DebugMode", true},
                           {"_admobManager", "#ads:AdmobManager"},
                           {"_LoadingAdStuff",
                            {{"Canvas", "#canvas"},
                             {"_Timer_Panel", "#timer"},
                             {"_BackGround", "#background"},
                             {"_CountdownDisplay", "#label:Text"}}},
                           {"BlackBackgroundImage", "#cover"}};
        // The ids serve the references above, while names and parents form the paths used at run
        // time, such as /AdsFacade/Canvas/Timer/Label in label(). Changing either side means
        // changing both.
        return {{"format", 1},
                {"name", "ads"},
                {"objects",
                 json::array({
                     {{"id", "ads"},
                      {"name", "AdsFacade"},
                      {"components", json::array({{{"type", "ConsentController"}}, manager, controller})}},
                     {{"id", "canvas"}, {"name", "Canvas"}, {"parent", "ads"}},
                     {{"id", "timer"}, {"name", "Timer"}, {"parent", "canvas"}},
                     {{"id", "label"}, {"name", "Label"}, {"parent", "timer"}, {"components", json::array({{{"type", "Text"}}})}},
                     {{"id", "background"}, {"name", "Background"}, {"parent", "canvas"}},
                     {{"id", "cover"}, {"name", "Cover"}, {"parent", "ads"}, {"active", false}},
                 })}};
    }

    // Looks only at the first object, so the facade must stay at index 0 and extra objects are
    // appended after it. The result refers into the document, so assigning to it changes what
    // boot() will load.
    json& component(const std::string& type) {
        for (auto& c : facade["objects"][0]["components"])
            if (c["type"] == type)
                return c;
        throw std::runtime_error("no component " + type);
    }
    json& manager() { return component("AdmobManager"); }
    json& controller() { return component("AdsController"); }
    json& countdown() { return controller()["_LoadingAdStuff"]; }

    // Loads the scene and runs the first frame (the manager's start-up).
    void boot() {
        auto problems = loadText(facade.dump());
        ASSERT_TRUE(problems.empty()) << problems.front();
        frames(1);
    }
    // Boots and runs until every full-screen unit and the app-open ad have loaded.
    void bootLoaded() {
        // Showing a full-screen ad needs one that has already loaded, so tests that show right
        // after booting use this instead of boot().
        boot();
        runFor(6.6);
    }

    busline::AdsController& ads() { return *busline::AdsController::Instance; }
    busline::AdmobManager& mgr() { return *ads()._admobManager; }
    engine::ads::AdNetwork& net() { return *e().system<engine::ads::AdNetwork>(); }
    engine::Analytics& analytics() { return *e().system<engine::Analytics>(); }
    engine::GameObject& find(const std::string& path) {
        auto* g = e().findByPath(path);
        // Throwing names the missing path in the test failure instead of leaving a null
        // dereference.
        if (!g)
            throw std::runtime_error("no object " + path);
        return *g;
    }
    std::string label() { return find("/AdsFacade/Canvas/Timer/Label").getComponent<engine::Text>()->text; }

    // Debug lines written since the last call.
    std::vector<std::string> newLines() {
        std::vector<std::string> out;
        const auto& lines = e().log().lines();
        for (; seen_ < lines.size(); ++seen_) out.push_back(lines[seen_].text);
        return out;
    }
    // Compares whole lines over the entire log and does not touch the newLines() cursor.
    std::size_t countLines(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& l : engine->log().lines())
            if (l.text == text)
                ++n;
        return n;
    }

    json facade;

private:
    std::size_t seen_ = 0;
};

}  // namespace ads_testing
