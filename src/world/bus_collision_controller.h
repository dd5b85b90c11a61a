#pragma once

#include "platform/core/engine.h"

namespace busline {

// On the bus: stops it at a fuel pump (frozen, clock stopped, price quoted, fuel panel
// open) and fills the bar once the refill is paid (the level's PaidStops::refillPaid,
// the scenes' "fuelchk").
class BusCollisionController : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> loadingbar;  // carries the bar's image
    float currentamount = 100;                  // fill level of the running refill, 0..100
    float speed = 0;                            // fill units per second
    engine::Ref<engine::GameObject> FuelPannal;
    static inline engine::Ref<BusCollisionController> Instance;
    engine::Ref<engine::GameObject> CurrentFuelTrigger;

    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& collision) override;

    void pannalof();
    void FreezPlayer();

    static void describe(engine::TypeBuilder<BusCollisionController>& t);

private:
    engine::Sequence bringBackPump();
};

}  // namespace busline
