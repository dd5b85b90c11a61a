/*
 * Advances the clock first, then adds the curve's value times `speed` to the current yaw.
 */
#include "menus/rotator.h"

namespace busline {

void Rotator::update() {
    time += static_cast<float>(engine::time().deltaTime);
    const float a = curve.evaluate(time);
    engine::Transform& t = transform();
    t.setEulerAngles({0, t.eulerAngles().y + a * speed, 0});
}

}  // namespace busline
