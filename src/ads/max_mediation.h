#pragma once

#include "platform/core/engine.h"

namespace busline {

// Stands where the AppLovin MAX mediation component sat; the network is not in this build
// and nothing reads the flag.
class MaxMediation : public engine::Behaviour {
public:
    bool maxSDK = false;

    static void describe(engine::TypeBuilder<MaxMediation>& t) { t.field("maxSDK", &MaxMediation::maxSDK); }
};

}  // namespace busline
