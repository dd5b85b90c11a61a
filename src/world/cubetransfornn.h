#pragma once

#include "platform/core/engine.h"

namespace busline {

// A marker that snaps back onto its parent's origin when the bus touches it.
class Cubetransfornn : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<Cubetransfornn>& t);
};

}  // namespace busline
