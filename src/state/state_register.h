#pragma once

#include "platform/core/registry.h"

namespace busline {

// Registers the scene-flow, flags and loading-screen scripts.
void registerStateTypes(engine::Registry& registry);

}  // namespace busline
