#pragma once

#include <vector>

#include "platform/core/engine.h"

#include "level/level.h"

namespace busline {

// Per-layer draw distances for the driving camera on its object: near scenery layers
// drop out early, the far landmarks stay. Parking levels switch it off (level start).
class differentCameraFar : public engine::Behaviour, public ParkingOff {
public:
    // 32 distances, 0 meaning the camera's far plane.
    static std::vector<float> distances();

    void start() override;
    void switchOffForParking() override { setEnabled(false); }

    static void describe(engine::TypeBuilder<differentCameraFar>& t);
};

}  // namespace busline
