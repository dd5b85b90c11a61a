/*
 * Scales the turn by frame time: a 0.05 s frame turns it -4 degrees.
 */
#include "menus/rotate_object.h"

namespace busline {

void RotateObject::update() {
    transform().rotate({0, 0, kDegreesPerSecond * static_cast<float>(engine::time().deltaTime)});
}

}  // namespace busline
