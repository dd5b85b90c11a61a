/*
 * Builds a table of draw distances indexed by layer number and hands it to the camera on the same
 * object once, at start; without a camera it logs a warning and changes nothing.
 */
#include "world/different_camera_far.h"

#include "platform/components/camera.h"

namespace busline {

std::vector<float> differentCameraFar::distances() {
    std::vector<float> d(32, 0.0f);
    d[8] = 100;
    d[9] = 150;
    d[10] = 150;
    d[11] = 80;
    d[13] = 130;
    d[16] = 110;
    d[17] = 500;
    d[18] = 500;
    return d;
}

void differentCameraFar::start() {
    if (auto* camera = getComponent<engine::Camera>())
        camera->setLayerCullDistances(distances());
    else
        engine::logWarning("differentCameraFar: no Camera on " + gameObject().path());
}

void differentCameraFar::describe(engine::TypeBuilder<differentCameraFar>&) {}

}  // namespace busline
