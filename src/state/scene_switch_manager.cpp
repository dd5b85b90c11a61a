/*
 * Runs the menu scene's screens by switching one entry of allModules on after switching all of
 * them off. On start it may wipe the store, then uses the flags on the dontDestryOnLoad object to
 * decide whether module 0 replaces the authored screen, and finally writes the coin labels. Later
 * the bound methods change module, open links and play clicks, while other code reaches the labels
 * through the static instance and refreshCoinLabels.
 */
#include "state/scene_switch_manager.h"

#include <string>

#include "platform/services/application.h"

#include "state/dont_destry_on_load.h"
#include "state/saved_keys.h"

namespace busline {

engine::Ref<sceneSwitchManager> sceneSwitchManager::instance;

void refreshCoinLabels() {
    if (auto* menu = sceneSwitchManager::instance.get())
        menu->showtotalcoin();
}

void sceneSwitchManager::start() {
    // A controller that finds instance already set leaves it alone, so refreshCoinLabels keeps
    // addressing the earlier one.
    if (!instance)
        instance = this;
    // The wipe has to come before showtotalcoin below, otherwise the labels would show a balance
    // that no longer exists; after it they read 0.
    if (deleteAllPreferences)
        engine::store().deleteAll();
    if (auto* flags = dontDestryOnLoad::instance.get()) {
        // Sticky: the level's menu buttons clear it, the menu never does.
        if (flags->comingFromGamePlay) {
            turnOffAllModules();
            engine::at(allModules, 0, "allModules").deref().setActive(true);
        }
        // Unlike the flag above, this one is used up here, so it opens module 0 for one menu
        // start. With both flags set the same switch simply runs twice.
        if (flags->comingFromGamePlayAfterCompletingMode) {
            turnOffAllModules();
            engine::at(allModules, 0, "allModules").deref().setActive(true);
            flags->comingFromGamePlayAfterCompletingMode = false;
        }
    } else {
        engine::logWarning("sceneSwitchManager: no dontDestryOnLoad flags object; the menu opens as authored");
    }
    showtotalcoin();
}

// Reads the store on each call, so callers must save the new balance first. The number is signed:
// -50 shows as "-50". Unset labels are skipped.
void sceneSwitchManager::showtotalcoin() {
    const std::string cash = std::to_string(engine::store().getInt(keys::TotalCash));
    for (const auto& label : coinddisplaytext)
        if (auto* text = label.get())
            text->text = cash;
}

void sceneSwitchManager::turnOffAllModules() {
    for (const auto& module : allModules)
        if (auto* g = module.get())
            g->setActive(false);
}

void sceneSwitchManager::turnOnModule(int moduleToOn) {
    // Clearing everything first means the caller need not know which module was showing.
    turnOffAllModules();
    engine::at(allModules, moduleToOn, "allModules").deref().setActive(true);
}

void sceneSwitchManager::turnOnModuleFromMode(int moduleToOn) {
    turnOffAllModules();
    engine::at(allModules, moduleToOn, "allModules").deref().setActive(true);
    // Leaving the garage sends the next such press back to the garage screen once.
    auto* flags = dontDestryOnLoad::instance.get();
    // With moduleToOn 2 and comingFromGarage set, module 2 goes on, then off again, and module 1
    // opens; the flag is cleared, so the next press with 2 stays on 2. Without a flags object the
    // requested module stands.
    if (flags && flags->comingFromGarage) {
        turnOffAllModules();
        engine::at(allModules, 1, "allModules").deref().setActive(true);
        flags->comingFromGarage = false;
    }
    playbuttonclick();
}

void sceneSwitchManager::linkOpener(std::string linkToOpen) {
    if (auto* app = engine::Engine::current().system<engine::Application>())
        app->openURL(std::move(linkToOpen));
    // The click plays even when there is no Application system to open the link.
    playbuttonclick();
}

void sceneSwitchManager::playbuttonclick() {
    if (auto* s = buttonclick.get())
        s->play();
}

void sceneSwitchManager::playbuttonclicksowrd() {
    if (auto* s = buttonclicksowrd.get())
        s->play();
}

void sceneSwitchManager::describe(engine::TypeBuilder<sceneSwitchManager>& t) {
    t.staticField("instance", &sceneSwitchManager::instance)
        .field("allModules", &sceneSwitchManager::allModules)
        .field("deleteAllPreferences", &sceneSwitchManager::deleteAllPreferences)
        .field("comingFromGamePlay", &sceneSwitchManager::comingFromGamePlay)
        .field("coinddisplaytext", &sceneSwitchManager::coinddisplaytext)
        .field("loadingpanelforads", &sceneSwitchManager::loadingpanelforads)
        .field("mainmenu_to_gameplay", &sceneSwitchManager::mainmenu_to_gameplay)
        .field("mainmenu_to_gameplayParking", &sceneSwitchManager::mainmenu_to_gameplayParking)
        .field("mainmenu_to_gameplayNight", &sceneSwitchManager::mainmenu_to_gameplayNight)
        .field("mainmenu_to_gameplayBeach", &sceneSwitchManager::mainmenu_to_gameplayBeach)
        .field("loadingSlider", &sceneSwitchManager::loadingSlider)
        .field("Loader", &sceneSwitchManager::Loader)
        .field("buttonclick", &sceneSwitchManager::buttonclick)
        .field("buttonclicksowrd", &sceneSwitchManager::buttonclicksowrd)
        .method("showtotalcoin", &sceneSwitchManager::showtotalcoin)
        .method("turnOffAllModules", &sceneSwitchManager::turnOffAllModules)
        .method("turnOnModule", &sceneSwitchManager::turnOnModule)
        .method("turnOnModuleFromMode", &sceneSwitchManager::turnOnModuleFromMode)
        .method("linkOpener", &sceneSwitchManager::linkOpener)
        .method("playbuttonclick", &sceneSwitchManager::playbuttonclick)
        .method("playbuttonclicksowrd", &sceneSwitchManager::playbuttonclicksowrd);
}

}  // namespace busline
