#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/core/assets.h"
#include "platform/core/engine.h"

namespace engine {
class Image;
class Scrollbar;
class VehicleController;
}  // namespace engine

namespace busline {

// What a dashboard button does when clicked.
enum class ButtonType : std::int32_t {
    Start,
    ABS,
    ESP,
    TCS,
    Headlights,
    LeftIndicator,
    RightIndicator,
    Gear,
    Low,
    Med,
    High,
    SH,
    GearUp,
    GearDown,
    HazardLights,
    SlowMo,
    Record,
    Replay,
    Neutral,
    ChangeCamera
};

inline std::span<const std::string_view> enumNames(ButtonType) {
    static constexpr std::string_view names[] = {
        "Start",        "ABS",    "ESP",    "TCS",    "Headlights", "LeftIndicator", "RightIndicator",
        "Gear",         "Low",    "Med",    "High",   "SH",         "GearUp",        "GearDown",
        "HazardLights", "SlowMo", "Record", "Replay", "Neutral",    "ChangeCamera"};
    return names;
}

// One button of the driving dashboard. Every button acts on the package's active player
// vehicle (the bus being driven); with none, a click only refreshes the button's look.
// The turn indicators also switch their arrow pictures and the ticking sound.
class DashboardButton : public engine::Behaviour {
public:
    ButtonType _buttonType = ButtonType::Start;
    engine::Ref<engine::Scrollbar> gearSlider;  // the gear lever, found among the children at scene start
    std::int32_t gearDirection = 0;             // last lever position handled: 0 first, 1 neutral, 2 reverse
    std::shared_ptr<engine::Sprite> onsprite;
    std::shared_ptr<engine::Sprite> offsprite;
    engine::Ref<engine::GameObject> leftindicator;   // its child 0 holds the arrow image
    engine::Ref<engine::GameObject> rightindicator;  // the same

    static constexpr engine::Color kOn{1, 1, 1, 1};
    static constexpr engine::Color kOff{0.25f, 0.25f, 0.25f, 1};
    static constexpr float kSlowMotion = 0.2f;

    void awake() override;
    void start() override;
    void onEnable() override;

    void OnClicked();
    void Check();
    void ChangeGear();

    void OnLeftIndicatorPressed();
    void OnLeftIndicatorReleased();
    void OnRightIndicatorPressed();
    void OnRightIndicatorReleased();
    void ToggleLeftIndicator();
    void ToggleRightIndicator();

    static void describe(engine::TypeBuilder<DashboardButton>& t);

private:
    void clickEffect(engine::VehicleController& vehicle);
    void setArrow(const engine::Ref<engine::GameObject>& indicatorButton, bool on);
    // Whether a scene event list already calls `method` on this button, so that the
    // button's own listener doesn't run it a second time.
    bool boundInScene(const engine::EventList& list, std::string_view method) const;
};

}  // namespace busline
