#pragma once

#include "platform/core/engine.h"

namespace busline {

// Fires its scene event list whenever its object is shown, and brings in the level's
// heavy scenery from the built-in resources a while after the scene starts, so the
// first frames stay light.
class OnEnableSceneGame : public engine::Behaviour {
public:
    engine::EventList OnEnableGame;

    static constexpr double kPropsDelaySeconds = 8;

    void onEnable() override;
    void start() override;
    // Brings in the "preobs" scenery now.
    void onprobs();

    engine::Sequence loadPropsLater();

    static void describe(engine::TypeBuilder<OnEnableSceneGame>& t);
};

}  // namespace busline
