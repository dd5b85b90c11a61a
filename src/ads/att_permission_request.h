#pragma once

#include "platform/core/engine.h"

namespace busline {

// Where the iOS tracking-permission request would go; it does nothing in this build.
class AttPermissionRequest : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<AttPermissionRequest>&) {}
};

}  // namespace busline
