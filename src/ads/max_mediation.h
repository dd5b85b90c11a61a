#pragma once

#include "platform/core/engine.h"

namespace busline {

// The switch of the second (MAX) mediation network, which is not in this build; nothing
// reads the flag.
class MaxMediation : public engine::Behaviour {
public:
    bool maxSDK = false;

    static void describe(engine::TypeBuilder<MaxMediation>& t) { t.field("maxSDK", &MaxMediation::maxSDK); }
};

}  // namespace busline
