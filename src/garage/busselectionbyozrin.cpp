/*
 * Runs a garage in which currentvehicle is the one index for the vehicle shown, its price, its
 * specification panel and its saved ownership key. A step starts the leaving and arriving
 * animations together, blocks input, and leaves it to a timed call to hide the old vehicle and
 * unblock. Ownership lives in the saved store, so a purchase writes there and then calls
 * checkbuyornotvehicle to swap the buy and select buttons. Selecting saves the index for play and
 * opens the next panel.
 */
#include "garage/busselectionbyozrin.h"

#include <string>

#include "platform/components/animator.h"
#include "platform/ui/canvas_group.h"

#include "menus/main_menu_manager.h"
#include "menus/menu_rewards.h"
#include "state/coins.h"
#include "state/game_helpers.h"
#include "state/saved_keys.h"
#include "state/scene_switch_manager.h"

namespace busline {

using namespace menus;

namespace {

// A missing Animator costs only the animation: callers test for null and carry on with showing,
// hiding and timing.
engine::Animator* animatorOf(engine::GameObject& vehicle) {
    auto* animator = vehicle.getComponent<engine::Animator>();
    if (!animator)
        engine::logWarning("busselectionbyozrin: vehicle " + vehicle.path() + " has no Animator");
    return animator;
}

}  // namespace

void busselectionbyozrin::start() {
    // flashscript::gargesclt reaches this garage through _instance, so start has to run before an
    // animation event calls it.
    _instance = this;
    // Vehicle 0 is always owned.
    store(keys::buyVehicle(0), 1);
    checkbuyornotvehicle();
}

void busselectionbyozrin::checkbuyornotvehicle() {
    // Only a stored 1 counts as owned; any other value brings up the buy button. The price label
    // is written in that branch alone, so an owned vehicle leaves its text unchanged.
    if (stored(keys::buyVehicle(currentvehicle)) == 1) {
        setActive(buybutton, false);
        setActive(selectbutton, true);
    } else {
        setActive(buybutton, true);
        setActive(selectbutton, false);
        setText(priceholder, std::to_string(pickAt(priceofvehicle, currentvehicle, "priceofvehicle")));
    }
}

// The canvas stops taking the pointer, as the buttons' raycasts would: a group on the
// canvas that lets it through shuts off every button under it.
void busselectionbyozrin::blockInput(bool blocked) {
    engine::Canvas* canvas = vehcanvas.get();
    if (!canvas) {
        engine::logWarning("busselectionbyozrin: vehcanvas is not set; the garage's buttons stay live");
        return;
    }
    engine::GameObject& g = canvas->gameObject();
    auto* group = g.getComponent<engine::CanvasGroup>();
    // Added on first need, so the canvas can be authored without a group; later calls find this
    // one and reuse it.
    if (!group)
        group = &g.addComponent<engine::CanvasGroup>();
    group->blocksRaycasts = !blocked;
}

void busselectionbyozrin::switchMusic(bool garage) {
    auto* menu = MainMenuManager::Instance.get();
    if (!menu) {
        // Closing with the menu already gone (the scene unloading) needs no music.
        if (garage)
            engine::logWarning("busselectionbyozrin: no MainMenuManager for the garage music");
        return;
    }
    if (auto* source = menu->backgroundSoundnew.get()) {
        source->clip = garage ? menu->garageclip : menu->clip;
        source->play();
    }
}

void busselectionbyozrin::onEnable() {
    if (auto* garage = gaaregeon.get(); garage && !garage->activeInHierarchy()) {
        garage->setActive(true);
        setActive(gaaregeprobss, true);
    }
    switchMusic(true);
    engine::GameObject& shown = pickAt(vehicle, currentvehicle, "vehicle").deref();
    shown.setActive(true);
    if (auto* animator = animatorOf(shown))
        animator->setEnabled(true);
    // The first vehicle gets the same 3 seconds without input as a step, but nothing is leaving,
    // so offbusanim2 unblocks without hiding anything.
    blockInput(true);
    invoke("offbusanim2", kDriveSeconds);
}

void busselectionbyozrin::onDisable() {
    setActive(gaaregeon, false);
    setActive(gaaregeprobss, false);
    switchMusic(false);
}

void busselectionbyozrin::stepBy(int by) {
    playClick();
    // Signed, so that the wrap below works for a step back. With 4 vehicles, going from 0 by -1
    // gives -1 % 4 = -1, then + 4 = 3, and 3 % 4 = 3; going from 3 by +1 gives 4 % 4 = 0.
    const int count = static_cast<int>(vehicle.size());
    engine::GameObject& leaving = pickAt(vehicle, currentvehicle, "vehicle").deref();
    if (auto* animator = animatorOf(leaving))
        animator->play("BusForward" + std::to_string(currentvehicle));
    // Kept before currentvehicle moves on, because offbusanim hides this vehicle 3 seconds later.
    // Input stays blocked until then, so another press of an arrow cannot overwrite the number
    // first.
    tempBnum = currentvehicle;
    blockInput(true);
    invoke("offbusanim", kDriveSeconds);
    // Wraps at both ends.
    currentvehicle = ((currentvehicle + by) % count + count) % count;
    engine::GameObject& arriving = pickAt(vehicle, currentvehicle, "vehicle").deref();
    arriving.setActive(true);
    checkbuyornotvehicle();
    if (auto* animator = animatorOf(arriving)) {
        animator->setEnabled(true);
        animator->play("busArrive" + std::to_string(currentvehicle));
    }
    for (const auto& panel : SPEC) setActive(panel, false);
    setActive(pickAt(SPEC, currentvehicle, "SPEC"), true);
}

void busselectionbyozrin::rightvehicle() {
    stepBy(+1);
}
void busselectionbyozrin::leftvehicle() {
    stepBy(-1);
}

void busselectionbyozrin::offbusanim() {
    setActive(pickAt(vehicle, tempBnum, "vehicle"), false);
    blockInput(false);
}

void busselectionbyozrin::offbusanim2() {
    blockInput(false);
}

void busselectionbyozrin::buyvehicle() {
    const std::int32_t price = pickAt(priceofvehicle, currentvehicle, "priceofvehicle");
    // A balance equal to the price is enough: 500 coins buy a vehicle priced 500 and leave 0. With
    // 499 nothing is saved or charged, and the panel shows for 2 seconds.
    if (stored(keys::TotalCash) < price) {
        setActive(notenoughcoipanel, true);
        invoke("end", kNotEnoughSeconds);
    } else {
        store(keys::buyVehicle(currentvehicle), 1);
        // The price is widened to 64 bits before it is negated, and the labels are refreshed only
        // after the balance has changed.
        addCoins(-std::int64_t{price});
        refreshCoinLabels();
        checkbuyornotvehicle();
    }
    playClick();
}

void busselectionbyozrin::end() {
    setActive(notenoughcoipanel, false);
}

// Marks the whole list as owned without touching the coins, then rechecks so that the shown
// vehicle's buttons change at once.
void busselectionbyozrin::unlockallvehicle() {
    for (int n = 0; n < static_cast<int>(vehicle.size()); ++n) store(keys::buyVehicle(n), 1);
    checkbuyornotvehicle();
    playClick();
}

void busselectionbyozrin::OffVehcles() {
    for (const auto& v : vehicle) setActive(v, false);
}

// Expects an owned vehicle, as checkbuyornotvehicle shows the select button only for those.
void busselectionbyozrin::selectvehicle() {
    // The ad loading panel shows its interstitial; with no launch flag set it then closes.
    setActive(sceneSwitchManager::instance.deref().loadingpanelforads, true);
    store(keys::BusToPlayInGame, currentvehicle);
    setActive(nextpanel, true);
    setActive(currentpanel, false);
    OffVehcles();
    invoke("aadd", kDriveSeconds);
}

// The methods that invoke starts by name are registered under the same strings, so renaming one
// means changing both places.
void busselectionbyozrin::describe(engine::TypeBuilder<busselectionbyozrin>& t) {
    t.field("gaaregeprobss", &busselectionbyozrin::gaaregeprobss)
        .field("gaaregeon", &busselectionbyozrin::gaaregeon)
        .field("vehcanvas", &busselectionbyozrin::vehcanvas)
        .field("tempBnum", &busselectionbyozrin::tempBnum)
        .field("vehicle", &busselectionbyozrin::vehicle)
        .field("buybutton", &busselectionbyozrin::buybutton)
        .field("selectbutton", &busselectionbyozrin::selectbutton)
        .field("notenoughcoipanel", &busselectionbyozrin::notenoughcoipanel)
        .field("nextpanel", &busselectionbyozrin::nextpanel)
        .field("currentpanel", &busselectionbyozrin::currentpanel)
        .field("priceofvehicle", &busselectionbyozrin::priceofvehicle)
        .field("SPEC", &busselectionbyozrin::SPEC)
        .field("priceholder", &busselectionbyozrin::priceholder)
        .field("currentvehicle", &busselectionbyozrin::currentvehicle)
        .staticField("_instance", &busselectionbyozrin::_instance)
        .method("checkbuyornotvehicle", &busselectionbyozrin::checkbuyornotvehicle)
        .method("OffVehcles", &busselectionbyozrin::OffVehcles)
        .method("selectvehicle", &busselectionbyozrin::selectvehicle)
        .method("buyvehicle", &busselectionbyozrin::buyvehicle)
        .method("end", &busselectionbyozrin::end)
        .method("unlockallvehicle", &busselectionbyozrin::unlockallvehicle)
        .method("leftvehicle", &busselectionbyozrin::leftvehicle)
        .method("rightvehicle", &busselectionbyozrin::rightvehicle)
        .method("offbusanim", &busselectionbyozrin::offbusanim)
        .method("offbusanim2", &busselectionbyozrin::offbusanim2)
        .method("aadd", &busselectionbyozrin::aadd);
}

}  // namespace busline
