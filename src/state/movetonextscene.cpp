#include "state/movetonextscene.h"

#include <algorithm>

#include "state/saved_keys.h"

namespace busline {

void Movetonextscene::start() {
    auto& store = engine::store();
    // Only the very first start-up of the device does this set-up.
    if (store.getInt(keys::Firsttime) == 0) {
        if (deleteSavedStore)
            store.deleteAll();
        if (cash != 0)
            store.setInt(keys::TotalCash, cash);
        store.setInt(keys::Firsttime, 1);
    }
    startSequence(boot(), "boot");
}

void Movetonextscene::LoadSceneAsync(int sceneNum) {
    startSequence(loadWithSlider(sceneNum), "LoadSceneAsync");
}

engine::Sequence Movetonextscene::boot() {
    engine::time().timeScale = 1;
    co_await engine::seconds(kHoldSeconds);
    // Anywhere but the boot scene this screen only waits.
    if (engine::Engine::current().scenes().activeSceneIndex() == scenes::Boot)
        co_await loadWithSlider(scenes::Menu);
}

engine::Sequence Movetonextscene::loadWithSlider(int sceneNum) {
    operation = engine::Engine::current().scenes().loadSceneAsync(sceneNum);
    auto op = operation;  // the field may be replaced by a second load
    // A load that could not start never finishes; the scene manager has logged why.
    while (!op->isDone() && !op->failed()) {
        // The engine stops at 0.9 until the scene switches, so 0.9 is a full bar.
        progress = std::clamp(op->progress() / 0.9f, 0.0f, 1.0f) * 100.0f;
        co_await engine::seconds(0.1);
        loadingSlider.deref().setValue(progress);
        co_await engine::nextFrame();
    }
}

void Movetonextscene::describe(engine::TypeBuilder<Movetonextscene>& t) {
    t.field("loadingSlider", &Movetonextscene::loadingSlider)
        .field("deleteSavedStore", &Movetonextscene::deleteSavedStore)
        .field("cash", &Movetonextscene::cash)
        .field("AdsImage", &Movetonextscene::AdsImage)
        .method("LoadSceneAsync", &Movetonextscene::LoadSceneAsync)
        .sequence("boot", &Movetonextscene::boot);
}

}  // namespace busline
