/*
 * Browses a list of buses without wrapping and sells bus 1 for coins. busesIndex is the bus on
 * show; it starts from the saved choice each time the screen is enabled. Showing and choosing are
 * separate: NextBus saves nothing, PrevBus saves the bus to play, and SelectCar saves both that
 * and the selected bus.
 */
#include "garage/new_bus_selection_system.h"

#include "platform/components/animator.h"

#include "state/coins.h"
#include "state/game_helpers.h"
#include "state/saved_keys.h"
#include "state/scene_switch_manager.h"

namespace busline {

namespace {

// A stored 1 means bought. BuyBus1 and UnlockAllBus write it; start and NextBus read it to decide
// on the lock.
const char* const kBus1Purchased = "Bus1Purchased";

engine::Animator* animatorOf(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject& g = object.deref();
    auto* animator = g.getComponent<engine::Animator>();
    if (!animator)
        engine::logWarning("NewBusSelectionSystem: bus1 " + g.path() + " has no Animator");
    return animator;
}

}  // namespace

engine::GameObject& NewBusSelectionSystem::busAt(int index) {
    return pickAt(buses, index, "buses").deref();
}

void NewBusSelectionSystem::onEnable() {
    // All buses are hidden first, so only the saved one shows, whatever the scene or an earlier
    // visit left active.
    for (const auto& bus : buses) setActive(bus, false);
    const int chosen = stored(keys::SelectedBus);
    pickAt(buses, chosen, "buses", keySource(keys::SelectedBus)).deref().setActive(true);
    busesIndex = chosen;
    setActive(LockButton, false);
    if (auto* animator = animatorOf(bus1))
        animator->setEnabled(true);
}

void NewBusSelectionSystem::start() {
    // The wipe comes before the other steps, so that customMoney is stored after it and survives.
    if (deletePrefs)
        engine::store().deleteAll();
    // The first selector to start keeps the place; a later one does not replace it while it is
    // set.
    if (!Instance)
        Instance = this;
    if (customMoney > 0)
        store(keys::TotalCash, customMoney);
    if (stored(kBus1Purchased) == 1) {
        setActive(Unlock_Bus, false);
        setActive(LockButton, false);
    }
    refreshCoinLabels();
}

void NewBusSelectionSystem::NextBus() {
    // The size is made signed before 1 is taken off, so an empty list gives -1 and the method
    // returns. With 2 buses it returns at index 1.
    if (busesIndex >= static_cast<std::int32_t>(buses.size()) - 1)
        return;
    busAt(busesIndex).setActive(false);
    ++busesIndex;
    busAt(busesIndex).setActive(true);
    // Stepping forward shows the bus but does not choose it.
    setActive(LockButton, stored(kBus1Purchased) != 1);
    next();
}

void NewBusSelectionSystem::PrevBus() {
    if (busesIndex <= 0)
        return;
    busAt(busesIndex).setActive(false);
    --busesIndex;
    // Stepping back saves the bus to play at once, but the selected bus, which onEnable reads,
    // stays as it was.
    store(keys::BusToPlayInGame, busesIndex);
    busAt(busesIndex).setActive(true);
    setActive(LockButton, false);
    next();
}

void NewBusSelectionSystem::next() {
    // The two animations alternate whichever way the user steps: with a false the first step plays
    // "busgarageaim", the next "bus2".
    if (auto* animator = animatorOf(bus1))
        animator->play(a ? "bus2" : "busgarageaim");
    a = !a;
}

void NewBusSelectionSystem::BuyBus1() {
    // Exactly 5000 coins are enough and leave 0; with 4999 nothing changes.
    if (stored(keys::TotalCash) < kBus1Price)
        return;
    addCoins(-std::int64_t{kBus1Price});
    store(kBus1Purchased, 1);
    setActive(LockButton, false);
    setActive(Unlock_Bus, false);
    refreshCoinLabels();
}

// Gives the same result as a purchase, but takes no coins.
void NewBusSelectionSystem::UnlockAllBus() {
    store(kBus1Purchased, 1);
    setActive(LockButton, false);
    setActive(Unlock_Bus, false);
}

void NewBusSelectionSystem::SpendCash(int amount) {
    if (stored(keys::TotalCash) < amount)
        return;
    addCoins(-std::int64_t{amount});
    refreshCoinLabels();
}

void NewBusSelectionSystem::WatchAdToUnlock(std::string rewardName) {
    engine::store().setString(keys::RewardType, rewardName);
}

// Both keys are written: CutomizationManagerGameply reads the selected bus to choose what to
// dress.
void NewBusSelectionSystem::SelectCar() {
    store(keys::BusToPlayInGame, busesIndex);
    store(keys::SelectedBus, busesIndex);
}

void NewBusSelectionSystem::BackToBuslock() {
    setActive(BusLockPannel, true);
}
void NewBusSelectionSystem::OpenCustomPannel() {
    setActive(BusLockPannel, false);
}

void NewBusSelectionSystem::describe(engine::TypeBuilder<NewBusSelectionSystem>& t) {
    t.field("bus1", &NewBusSelectionSystem::bus1)
        .field("a", &NewBusSelectionSystem::a)
        .staticField("Instance", &NewBusSelectionSystem::Instance)
        .field("LockButton", &NewBusSelectionSystem::LockButton)
        .field("Unlock_Bus", &NewBusSelectionSystem::Unlock_Bus)
        .field("REWARDTYPE", &NewBusSelectionSystem::REWARDTYPE)
        .field("SELECTEDBUS", &NewBusSelectionSystem::SELECTEDBUS)
        .field("SELECTEDCOLOR", &NewBusSelectionSystem::SELECTEDCOLOR)
        .field("SELECTEDTEXTURE", &NewBusSelectionSystem::SELECTEDTEXTURE)
        .field("CUSTOMTEXTURE", &NewBusSelectionSystem::CUSTOMTEXTURE)
        .field("BusLockPannel", &NewBusSelectionSystem::BusLockPannel)
        .field("deletePrefs", &NewBusSelectionSystem::deletePrefs)
        .field("customMoney", &NewBusSelectionSystem::customMoney)
        .field("buses", &NewBusSelectionSystem::buses)
        .field("busesIndex", &NewBusSelectionSystem::busesIndex)
        .method("WatchAdToUnlock", &NewBusSelectionSystem::WatchAdToUnlock)
        .method("SpendCash", &NewBusSelectionSystem::SpendCash)
        .method("NextBus", &NewBusSelectionSystem::NextBus)
        .method("PrevBus", &NewBusSelectionSystem::PrevBus)
        .method("next", &NewBusSelectionSystem::next)
        .method("BuyBus1", &NewBusSelectionSystem::BuyBus1)
        .method("UnlockAllBus", &NewBusSelectionSystem::UnlockAllBus)
        .method("SelectCar", &NewBusSelectionSystem::SelectCar)
        .method("BackToBuslock", &NewBusSelectionSystem::BackToBuslock)
        .method("OpenCustomPannel", &NewBusSelectionSystem::OpenCustomPannel);
}

}  // namespace busline
