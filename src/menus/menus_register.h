#pragma once

#include "platform/core/registry.h"

namespace busline {

// Registers the front-end menu scripts: main menu, mode screen, level list, profile, the
// small UI effects and the marker components. Safe to call more than once.
void registerMenuTypes(engine::Registry& registry);

}  // namespace busline
