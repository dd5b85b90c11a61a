/*
 * Handles a refuelling stop from collision to full bar. Hitting a pump hides it, starts its timed
 * return and, if the fuel is low enough, quotes a price, opens the panel, stops the level timer
 * and freezes the bus. Once refillPaid is set elsewhere, update raises currentamount frame by
 * frame and then tells carRigidBody to refill. pannalof ends the stop by closing the panel and
 * releasing both holds.
 */
#include "world/bus_collision_controller.h"

#include "platform/components/collision.h"
#include "platform/components/rigidbody.h"
#include "platform/ui/image.h"

#include "level/level.h"
#include "world/car_rigid_body.h"
#include "world/time_manager.h"

namespace busline {

namespace {

// Replaces the body's whole constraint set, so None frees every axis.
void setConstraints(engine::GameObject& bus, engine::RigidbodyConstraints c) {
    if (auto* body = bus.getComponent<engine::Rigidbody>())
        body->constraints = c;
    else
        engine::logWarning("BusCollisionController: the bus " + bus.path() + " has no Rigidbody to hold");
}

}  // namespace

void BusCollisionController::start() {
    // The controller that started last takes Instance.
    Instance = this;
}

void BusCollisionController::update() {
    PaidStops& stops = paidStops();
    if (!stops.refillPaid)
        return;
    // Filling and finishing happen in different frames: 98 at speed 50 with a 0.1 s frame gives
    // 103, and the next update sees at least 100 and finishes.
    if (currentamount < 100) {
        currentamount += speed * static_cast<float>(engine::time().deltaTime);
    } else {
        // Cleared whether or not a carRigidBody exists, so one payment does not run the finish
        // again each frame.
        stops.refillPaid = false;
        if (auto* fuel = carRigidBody::Instance.get())
            fuel->RefilFuel();
        else
            engine::logWarning("BusCollisionController: no carRigidBody to finish the refill");
    }
    // The image takes a fraction, so 45 becomes 0.45.
    if (auto* bar = loadingbar.get())
        if (auto* image = bar->gameObject().getComponent<engine::Image>())
            image->setFillAmount(currentamount / 100);
}

void BusCollisionController::onCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.otherObject.get();
    if (!other || !other->compareTag("Fuelpump"))
        return;
    CurrentFuelTrigger = other;
    other->setActive(false);
    startSequence(bringBackPump(), "bringBackPump");
    // Nothing raises the fuel above zero, so every pump stops the bus.
    if (carRigidBody::CurrentFuel <= 94) {
        // The price is worked out before the panel is shown.
        if (auto* fuel = carRigidBody::Instance.get())
            fuel->CashCalculation();
        else
            engine::logWarning("BusCollisionController: no carRigidBody to quote the refill");
        if (auto* panel = FuelPannal.get())
            panel->setActive(true);
        // Timer and constraints are held together here and must be released together, which
        // pannalof does.
        setLevelTimerRunning(false);
        setConstraints(gameObject(), engine::RigidbodyConstraints::FreezeAll);
    }
}

engine::Sequence BusCollisionController::bringBackPump() {
    co_await engine::seconds(20);
    // The pump touched last by then comes back; an earlier one stays hidden.
    if (auto* pump = CurrentFuelTrigger.get())
        pump->setActive(true);
}

void BusCollisionController::pannalof() {
    if (auto* panel = FuelPannal.get())
        panel->setActive(false);
    setLevelTimerRunning(true);
    setConstraints(gameObject(), engine::RigidbodyConstraints::None);
}

// Applies the same two holds without opening the panel; pannalof undoes them as well.
void BusCollisionController::FreezPlayer() {
    setConstraints(gameObject(), engine::RigidbodyConstraints::FreezeAll);
    setLevelTimerRunning(false);
}

void BusCollisionController::describe(engine::TypeBuilder<BusCollisionController>& t) {
    t.field("loadingbar", &BusCollisionController::loadingbar)
        .field("currentamount", &BusCollisionController::currentamount)
        .field("speed", &BusCollisionController::speed)
        .field("FuelPannal", &BusCollisionController::FuelPannal)
        .staticField("fuelchk", &paidStops().refillPaid, false)
        .staticField("Instance", &BusCollisionController::Instance)
        .field("CurrentFuelTrigger", &BusCollisionController::CurrentFuelTrigger)
        .method("pannalof", &BusCollisionController::pannalof)
        .method("FreezPlayer", &BusCollisionController::FreezPlayer)
        .sequence("bringBackPump", &BusCollisionController::bringBackPump);
}

}  // namespace busline
