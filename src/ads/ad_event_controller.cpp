/*
 * Publishes the controller's two call lists and its banner operations to the engine's type
 * description, under the names given here as text.
 */
#include "ads/ad_event_controller.h"

namespace busline {

void AdEventController::describe(engine::TypeBuilder<AdEventController>& t) {
    // The member is onEnableCalls because the class already has a method onEnable, which invokes
    // this list.
    t.field("onEnable", &AdEventController::onEnableCalls)
        .field("onDisable", &AdEventController::onDisableCalls)
        .method("Show_SimpleBanner_Top", &AdEventController::Show_SimpleBanner_Top)
        .method("Show_SimpleBanner_TopRight", &AdEventController::Show_SimpleBanner_TopRight)
        .method("Show_SimpleBanner_TopLeft", &AdEventController::Show_SimpleBanner_TopLeft)
        .method("Hide_SimpleBanner_Top", &AdEventController::Hide_SimpleBanner_Top)
        .method("Hide_SimpleBanner_TopRight", &AdEventController::Hide_SimpleBanner_TopRight)
        .method("Hide_SimpleBanner_TopLeft", &AdEventController::Hide_SimpleBanner_TopLeft)
        .method("Show_MrectBanner_BottomLeft", &AdEventController::Show_MrectBanner_BottomLeft)
        .method("Hide_MrectBanner_BottomLeft", &AdEventController::Hide_MrectBanner_BottomLeft);
}

}  // namespace busline
