#include "state/dont_destry_on_load.h"

namespace busline {

engine::Ref<dontDestryOnLoad> dontDestryOnLoad::instance;

void dontDestryOnLoad::awake() {
    // A copy arriving with a reloaded scene removes itself so the first one's flags stay.
    if (instance && instance.get() != this) {
        engine::destroy(gameObject());
        return;
    }
    instance = this;
}

void dontDestryOnLoad::start() {
    // The copy queued for removal must not be kept alive by this.
    if (instance.get() != this)
        return;
    engine::Engine::current().dontDestroyOnLoad(gameObject());
}

void dontDestryOnLoad::describe(engine::TypeBuilder<dontDestryOnLoad>& t) {
    t.staticField("instance", &dontDestryOnLoad::instance)
        .field("comingFromGamePlay", &dontDestryOnLoad::comingFromGamePlay)
        .field("comingFromGarage", &dontDestryOnLoad::comingFromGarage)
        .field("comingFromGamePlayAfterCompletingMode", &dontDestryOnLoad::comingFromGamePlayAfterCompletingMode);
}

}  // namespace busline
