#pragma once

#include "platform/core/registry.h"

namespace busline {

// Registers the garage scripts: the three bus selectors and the bus dresser. Safe to
// call more than once.
void registerGarageTypes(engine::Registry& registry);

}  // namespace busline
