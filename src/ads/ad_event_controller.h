#pragma once

#include <string_view>

#include "platform/core/engine.h"

namespace busline {

// Runs scene-bound calls when its object is shown and hidden; the scenes bind facade
// operations to the two lists. The named banner operations only note themselves in the
// debug log.
class AdEventController : public engine::Behaviour {
public:
    // Scene fields "onEnable" and "onDisable" (the hooks of the same name run them).
    engine::EventList onEnableCalls;
    engine::EventList onDisableCalls;

    void onEnable() override { onEnableCalls.invoke(); }
    void onDisable() override { onDisableCalls.invoke(); }

    void Show_SimpleBanner_Top() { note("Show_SimpleBanner_Top"); }
    void Show_SimpleBanner_TopRight() { note("Show_SimpleBanner_TopRight"); }
    void Show_SimpleBanner_TopLeft() { note("Show_SimpleBanner_TopLeft"); }
    void Hide_SimpleBanner_Top() { note("Hide_SimpleBanner_Top"); }
    void Hide_SimpleBanner_TopRight() { note("Hide_SimpleBanner_TopRight"); }
    void Hide_SimpleBanner_TopLeft() { note("Hide_SimpleBanner_TopLeft"); }
    void Show_MrectBanner_BottomLeft() { note("Show_MrectBanner_BottomLeft"); }
    void Hide_MrectBanner_BottomLeft() { note("Hide_MrectBanner_BottomLeft"); }

    static void describe(engine::TypeBuilder<AdEventController>& t);

private:
    static void note(std::string_view name) { engine::debugLog(name); }
};

}  // namespace busline
