#pragma once

#include <string>

#include "platform/core/engine.h"

namespace engine {
class SpeedDial;
class Text;
class VehicleController;
}  // namespace engine

namespace busline {

// The bus's speed and gear as the driver reads them: `text` shows "42 km/h", `gearText`
// the gear ("R" reverse, "N" neutral, "1" to the top gear). They follow `vehicle`, or
// with none set the package's active player vehicle; with no bus both are empty.
// A `dial`, when set, shows the same speed on its needle and the gear under it.
// Readable: `speed` (km/h, whole), `gear`.
class Speedometer : public engine::Behaviour {
public:
    engine::Ref<engine::VehicleController> vehicle;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Text> gearText;
    engine::Ref<engine::SpeedDial> dial;

    int speed = 0;
    std::string gear;

    void update() override;

    // The gear as shown: "R", "N" or "1".."n".
    static std::string gearName(const engine::VehicleController& vehicle);

    static void describe(engine::TypeBuilder<Speedometer>& t);
};

}  // namespace busline
