#pragma once

#include "platform/core/engine.h"

namespace busline {

// Only marks an object of the scenes; it has no fields and does nothing.
class LvlSeclectionLoading : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<LvlSeclectionLoading>&) {}
};

}  // namespace busline
