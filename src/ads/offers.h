#pragma once

#include "platform/core/engine.h"

namespace busline {

// Kept so that the offers panels can hold it; it places no ad in this build.
class offers : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<offers>&) {}
};

}  // namespace busline
