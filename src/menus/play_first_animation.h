#pragma once

#include <string>

#include "platform/core/engine.h"

namespace busline {

// Plays a named animator state of its own object whenever the object is shown.
class PlayFirstAnimation : public engine::Behaviour {
public:
    std::string playAnimationName;

    void onEnable() override;

    static void describe(engine::TypeBuilder<PlayFirstAnimation>& t) {
        t.field("playAnimationName", &PlayFirstAnimation::playAnimationName);
    }
};

}  // namespace busline
