/*
 * Holds the fuel amount, quotes a refill price and fills the tank at a pump. The scene's amount
 * becomes the capacity when start runs, so a quote has meaning only after that. CashCalculation
 * puts the quote in the paid-stops record and on its label; RefilFuel fills the bar and closes the
 * panel through BusCollisionController, and takes no money itself.
 */
#include "world/car_rigid_body.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/components/rigidbody.h"
#include "platform/ui/image.h"

#include "level/level.h"
#include "state/saved_keys.h"
#include "world/bus_collision_controller.h"

namespace busline {

namespace {

// Whole units towards zero; a value past the int range stops at its edge instead of
// being undefined.
std::int64_t truncated(float v) {
    // Infinity gives 0 like NaN, not the edge of the range, since this test comes before the
    // clamp.
    if (!std::isfinite(v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(std::trunc(static_cast<double>(v)), -2147483648.0, 2147483647.0));
}

engine::Image* barImage(const engine::Ref<engine::Transform>& bar) {
    auto* t = bar.get();
    return t ? t->gameObject().getComponent<engine::Image>() : nullptr;
}

}  // namespace

void carRigidBody::start() {
    Instance = this;
    // Must come before the next line: a scene amount of 250 is kept as the capacity, whereas the
    // other order would store 100 and quote 0.
    MaxFuel = currentamount;
    currentamount = 100;
}

void carRigidBody::CashCalculation() {
    // With a capacity of 250 and 100 in the tank this is (250 - 100) * 3 = 450. The 64-bit result
    // can hold three times any difference of two ints; the clamp below then brings it into 32
    // bits.
    std::int64_t price = (truncated(MaxFuel) - truncated(currentamount)) * 3;
    PaidStops& stops = paidStops();
    stops.fuelPrice = static_cast<std::int32_t>(std::clamp<std::int64_t>(price, INT32_MIN, INT32_MAX));
    if (auto* label = fuelcash.get())
        label->text = std::to_string(stops.fuelPrice);
    stops.fuelQuoted = true;
}

void carRigidBody::RefilFuel() {
    if (auto* image = barImage(loadingbar))
        image->setFillAmount(1);
    currentamount = 100;
    Pannaloff();
    amount = false;
    amountend = false;
}

void carRigidBody::Pannaloff() {
    if (auto* bus = BusCollisionController::Instance.get())
        bus->pannalof();
    else
        engine::logWarning("carRigidBody: no BusCollisionController to close the fuel panel");
}

void carRigidBody::UnlimitedfuelInGameOffersPanel() {
    if (engine::store().getInt(keys::UnlimitedFuel) != 1)
        return;
    currentamount = 100000000;
    if (auto* image = barImage(loadingbar)) {
        image->setFillAmount(currentamount / 100);
        image->color = engine::Color{0, 1, 0, 1};
    }
    // Tested before the panel is closed, because a closed panel no longer counts as active. The
    // bus is released only if the panel was showing.
    if (auto* panel = FuelPannal.get(); panel && panel->activeInHierarchy()) {
        if (auto* bus = level::busInPlay().get())
            if (auto* body = bus->getComponent<engine::Rigidbody>())
                body->constraints = engine::RigidbodyConstraints::None;
    }
    if (auto* panel = FuelPannal.get())
        panel->setActive(false);
}

void carRigidBody::reduceDrag() {
    checkk = true;
}

void carRigidBody::IncreaseDrag() {
    checkk = false;
}

void carRigidBody::describe(engine::TypeBuilder<carRigidBody>& t) {
    t.field("loadingbar", &carRigidBody::loadingbar)
        .field("currentamount", &carRigidBody::currentamount)
        .field("speed", &carRigidBody::speed)
        .field("warinigpnl", &carRigidBody::warinigpnl)
        .staticField("Instance", &carRigidBody::Instance)
        .field("amount", &carRigidBody::amount)
        .field("amountend", &carRigidBody::amountend)
        .field("fuelcash", &carRigidBody::fuelcash)
        .staticField("G90", &paidStops().fuelQuoted, false)
        .field("FuelPannal", &carRigidBody::FuelPannal)
        .staticField("checkk", &carRigidBody::checkk, true)
        .staticField("CurrentFuel", &carRigidBody::CurrentFuel, 0.0f)
        .field("MaxFuel", &carRigidBody::MaxFuel)
        .staticField("CashToPay", &paidStops().fuelPrice, 0)
        .method("CashCalculation", &carRigidBody::CashCalculation)
        .method("RefilFuel", &carRigidBody::RefilFuel)
        .method("Pannaloff", &carRigidBody::Pannaloff)
        .method("UnlimitedfuelInGameOffersPanel", &carRigidBody::UnlimitedfuelInGameOffersPanel)
        .method("reduceDrag", &carRigidBody::reduceDrag)
        .method("IncreaseDrag", &carRigidBody::IncreaseDrag);
}

}  // namespace busline
