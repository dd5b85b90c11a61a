#pragma once

#include "platform/core/engine.h"

namespace busline {

// Kept so that the pause screens can hold it; it places no ad in this build.
class PauseAds : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<PauseAds>&) {}
};

}  // namespace busline
