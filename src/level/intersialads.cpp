#include "level/intersialads.h"

#include <string>

#include "platform/ui/slider.h"

#include "ads/ads_controller.h"
#include "level/game_manager.h"
#include "state/saved_keys.h"
#include "state/scene_switch_manager.h"

namespace busline {

namespace {

// Menu and loading code asks the ad facade only when it is there; without it the
// panel keeps the same timing.
void requestInterstitial() {
    if (auto* ads = AdsController::Instance.get())
        ads->ShowInterstitialAd_Admob();
}
void requestRectangleBanner() {
    if (auto* ads = AdsController::Instance.get())
        ads->showAdMobRectangleBannerBottomLeft();
}

constexpr int kDots = 0;
constexpr int kProgress = 1;

}  // namespace

void INTERSIALADS::onEnable() {
    // A second activation while this runs finds the object already active, so it never
    // gets here twice at once.
    startSequence(adLoading(), "adLoading");
}

void INTERSIALADS::LoadSceneAsync(int sceneNum) {
    startSequence(loadWithRawProgress(sceneNum), "LoadSceneAsync");
}

engine::GameObject* INTERSIALADS::part(int group, int child) const {
    engine::Transform* t = LOADINGPANEL.deref().transform().child(group);
    if (t && child >= 0)
        t = t->child(child);
    if (!t) {
        std::string path = "child " + std::to_string(group) + (child >= 0 ? " / child " + std::to_string(child) : "");
        engine::logError("INTERSIALADS: LOADINGPANEL has no " + path);
        return nullptr;
    }
    return &t->gameObject();
}

void INTERSIALADS::show(int group, bool on, int child) const {
    if (auto* g = part(group, child))
        g->setActive(on);
}

void INTERSIALADS::showDots(bool first, bool second, bool third) const {
    show(kDots, first, 0);
    show(kDots, second, 1);
    show(kDots, third, 2);
}

engine::Sequence INTERSIALADS::adLoading() {
    LOADINGPANEL.deref().setActive(true);
    show(kDots, true);
    showDots(true, false, false);
    co_await engine::seconds(kDotSeconds);
    showDots(false, true, false);
    co_await engine::seconds(kDotSeconds);
    showDots(false, false, true);
    co_await engine::seconds(kDotSeconds);
    // The decision does not wait for the ad to close.
    requestInterstitial();
    co_await engine::seconds(kAfterAdSeconds);
    engine::time().timeScale = 1;
    showDots(false, false, false);

    auto& scenesManager = engine::Engine::current().scenes();
    if (auto* menu = sceneSwitchManager::instance.get()) {
        // First match wins, in this order.
        if (menu->mainmenu_to_gameplay) {
            engine::time().timeScale = 1;
            show(kDots, false);
            show(kProgress, true);
            requestRectangleBanner();
            scenesManager.loadScene(scenes::HandOff);
            co_return;
        }
        int target = -1;
        if (menu->mainmenu_to_gameplayParking)
            target = scenes::Parking;
        else if (menu->mainmenu_to_gameplayNight)
            target = scenes::Night;
        else if (menu->mainmenu_to_gameplayBeach)
            target = scenes::Beach;
        if (target < 0) {
            // A bus chosen in the garage (or an autumn launch): the panel only served the ad.
            LOADINGPANEL.deref().setActive(false);
            co_return;
        }
        show(kDots, false);
        show(kProgress, true);
        requestRectangleBanner();
        co_await loadWithRawProgress(target);
        co_return;
    }

    GameManager* level = GameManager::instance.get();
    if (!level)
        co_return;
    if (level->pausebool || level->completebool || level->failbool) {
        // The pause, complete or fail screen stays up underneath.
        requestRectangleBanner();
        level->pausebool = false;
        level->completebool = false;
        level->failbool = false;
        LOADINGPANEL.deref().setActive(false);
        co_return;
    }
    // Restart, home and next stay set: the scene load discards them.
    int target = -1;
    if (level->restartbool) {
        requestRectangleBanner();
        target = scenesManager.activeSceneIndex();
    } else if (level->homebool) {
        requestRectangleBanner();
        target = scenes::Menu;
    } else if (level->nextbool) {
        target = scenesManager.activeSceneIndex();
    }
    if (target < 0)
        co_return;  // nothing asked for: the panel stays up
    show(kDots, true);
    show(kProgress, true);
    co_await loadWithRawProgress(target);
}

engine::Sequence INTERSIALADS::loadWithRawProgress(int sceneNum) {
    auto op = engine::Engine::current().scenes().loadSceneAsync(sceneNum);
    engine::Slider* slider = nullptr;
    if (auto* g = part(kProgress, 0)) {
        slider = g->getComponent<engine::Slider>();
        if (!slider)
            engine::logError("INTERSIALADS: LOADINGPANEL child 1 / child 0 has no Slider");
    }
    engine::Ref<engine::Slider> shown(slider);
    while (!op->isDone() && !op->failed()) {
        // Raw progress, 0 to 0.9: the panel's slider is set up for that range.
        if (auto* s = shown.get())
            s->setValue(op->progress());
        co_await engine::nextFrame();
    }
}

void INTERSIALADS::describe(engine::TypeBuilder<INTERSIALADS>& t) {
    t.field("LOADINGPANEL", &INTERSIALADS::LOADINGPANEL).method("LoadSceneAsync", &INTERSIALADS::LoadSceneAsync);
}

}  // namespace busline
