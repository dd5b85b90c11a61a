#pragma once

#include "platform/core/engine.h"

namespace busline {

// A constant spinner about the object's own z axis (loading icons, wheels on menus).
class RotateObject : public engine::Behaviour {
public:
    static constexpr float kDegreesPerSecond = -80;

    void update() override;

    static void describe(engine::TypeBuilder<RotateObject>&) {}
};

}  // namespace busline
