#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/slider.h"

namespace busline {

// The boot scene's start-up screen: first-run set-up, 3.5 s of screen, then the menu
// scene loads in the background behind a 0..100 progress slider.
class Movetonextscene : public engine::Behaviour {
public:
    static constexpr double kHoldSeconds = 3.5;

    engine::Ref<engine::Slider> loadingSlider;
    bool deleteSavedStore = false;  // development switch, first start-up only
    std::int32_t cash = 0;          // development value: non-zero is written to "TotalCash" on first start-up
    engine::Ref<engine::GameObject> AdsImage;

    // The background load in progress and the slider value it gives (0..100).
    std::shared_ptr<engine::AsyncLoad> operation;
    float progress = 0;

    void start() override;
    void LoadSceneAsync(int sceneNum);

    static void describe(engine::TypeBuilder<Movetonextscene>& t);

private:
    engine::Sequence boot();
    engine::Sequence loadWithSlider(int sceneNum);
};

}  // namespace busline
