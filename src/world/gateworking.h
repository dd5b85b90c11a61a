#pragma once

#include "platform/core/engine.h"

namespace busline {

// A gate that opens while the bus is inside its volume and closes behind it.
class Gateworking : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<Gateworking>& t);

private:
    void setGate(bool open);
};

}  // namespace busline
