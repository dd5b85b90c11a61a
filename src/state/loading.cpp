#include "state/loading.h"

#include <algorithm>
#include <string>

namespace busline {

namespace {
// A cover or label missing from the scene is reported, but the player still gets the
// new scene rather than a loading screen that never ends.
void activateOrReport(const engine::Ref<engine::GameObject>& object, const char* field) {
    if (auto* g = object.get())
        g->setActive(true);
    else
        engine::logError(std::string("loading: \"") + field + "\" is not set; loading goes on without it");
}
}  // namespace

engine::Ref<loading> loading::instance;

void loading::start() {
    if (!instance)
        instance = this;
}

void loading::load_screen(int Sean) {
    startSequence(loadingSequence(Sean, false), "load_screen");
}
void loading::load_screenhome(int Sean) {
    startSequence(loadingSequence(Sean, false), "load_screenhome");
}
void loading::load_screennext(int Sean) {
    startSequence(loadingSequence(Sean, false), "load_screennext");
}
void loading::load_screenrestart(int Sean) {
    startSequence(loadingSequence(Sean, true), "load_screenrestart");
}

engine::Sequence loading::loadingSequence(int scene, bool restart) {
    engine::time().timeScale = 1;
    activateOrReport(load, "load");
    co_await engine::seconds(2);
    activateOrReport(loadi, "loadi");
    if (restart)
        co_await engine::seconds(3);
    asyn = engine::Engine::current().scenes().loadSceneAsync(scene);
    asyn->allowSceneActivation = false;
    auto op = asyn;
    while (!op->isDone() && !op->failed()) {
        // A held-back load sits at exactly 0.9 once it is ready: show the full figure
        // and let the new scene in.
        if (op->progress() == 0.9f) {
            const float shown = std::clamp(op->progress() / 0.9f, 0.0f, 1.0f) * 100.0f;
            if (auto* label = Loadingtext.get())
                label->text = std::to_string(static_cast<int>(shown)) + "%";
            else
                engine::logError("loading: \"Loadingtext\" is not set");
            op->allowSceneActivation = true;
        }
        co_await engine::nextFrame();
    }
}

void loading::describe(engine::TypeBuilder<loading>& t) {
    t.staticField("instance", &loading::instance)
        .field("loadi", &loading::loadi)
        .field("load", &loading::load)
        .field("Loadingtext", &loading::Loadingtext)
        .method("load_screen", &loading::load_screen)
        .method("load_screenhome", &loading::load_screenhome)
        .method("load_screennext", &loading::load_screennext)
        .method("load_screenrestart", &loading::load_screenrestart);
}

}  // namespace busline
