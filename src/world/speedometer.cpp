/*
 * Each update reads the bus's speed once, then passes it with the gear to two text labels and a
 * dial, each of which may be unset. The rounded speed and the gear stay in fields, so other code
 * reads the values last shown.
 */
#include "world/speedometer.h"

#include <cmath>

#include "platform/ui/speed_dial.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"

namespace busline {

std::string Speedometer::gearName(const engine::VehicleController& vehicle) {
    // Neutral is tested first, so it wins whatever currentGear holds. Gears count from zero: 0
    // reads "1".
    if (vehicle.NGear)
        return "N";
    if (vehicle.currentGear < 0)
        return "R";
    return std::to_string(static_cast<long long>(vehicle.currentGear) + 1);  // any int a script may set
}

void Speedometer::update() {
    engine::VehicleController* bus = vehicle.get();
    if (!bus)
        bus = engine::VehicleController::activePlayerVehicle();
    std::string shown;
    float kmh = 0;
    if (bus) {
        kmh = bus->speed();
        speed = std::isfinite(kmh) ? static_cast<int>(std::lround(kmh)) : 0;
        gear = gearName(*bus);
        shown = std::to_string(speed) + " km/h";
    } else {
        speed = 0;
        gear.clear();
    }
    if (auto* t = text.get(); t && t->text != shown)
        t->text = shown;
    if (auto* t = gearText.get(); t && t->text != gear)
        t->text = gear;
    if (auto* d = dial.get()) {
        // The needle takes the unrounded magnitude: at -12.4 the label reads "-12 km/h" and the
        // dial gets 12.4.
        d->value = std::isfinite(kmh) ? std::fabs(kmh) : 0.0f;
        d->gear = gear;
    }
}

void Speedometer::describe(engine::TypeBuilder<Speedometer>& t) {
    t.field("vehicle", &Speedometer::vehicle)
        .field("text", &Speedometer::text)
        .field("gearText", &Speedometer::gearText)
        .field("dial", &Speedometer::dial)
        .field("speed", &Speedometer::speed)
        .field("gear", &Speedometer::gear);
}

}  // namespace busline
