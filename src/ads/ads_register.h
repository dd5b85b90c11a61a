#pragma once

#include "platform/core/registry.h"

namespace busline {

// Registers every ad and analytics script under its scene name, and the ad SDK's consent
// component they refer to. Safe to call more than once.
void registerAdsTypes(engine::Registry& registry);

}  // namespace busline
