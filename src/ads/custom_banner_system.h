#pragma once

#include "platform/core/engine.h"

namespace busline {

// Kept so that scenes can hold it; it places no banner in this build.
class CustomBannerSystem : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<CustomBannerSystem>&) {}
};

}  // namespace busline
