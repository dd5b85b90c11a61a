/*
 * Asks Firebase on awake whether its dependencies are usable and, on a good answer, tells
 * FirebaseAnalyticsHandler to switch analytics on. The answer arrives in a callback, so
 * _firebaseInitialized stays false until then.
 */
#include "ads/fire_base_initializer.h"

#include "ads/firebase_analytics_handler.h"

namespace busline {

void FireBaseInitializer::awake() {
    if (Instance)
        return;
    Instance = this;
    // Only a root object can be kept across scene loads; under a parent it goes with its scene.
    if (!transform().parent())
        engine::Engine::current().dontDestroyOnLoad(gameObject());
    OnFireBase();
}

void FireBaseInitializer::OnFireBase() {
    // The callback holds a Ref instead of a bare this, since the object may be destroyed before
    // the answer comes.
    engine::Ref<FireBaseInitializer> self(this);
    engine::firebase::checkAndFixDependenciesAsync([self](engine::FirebaseDependencyStatus status) {
        auto* init = self.get();
        if (!init)
            return;
        init->_dependencyStatus = status;
        if (status == engine::FirebaseDependencyStatus::Available) {
            init->InitializeFirebase();
            return;
        }
        // Not retried: no Firebase event is sent in this run.
        engine::logError("Could not resolve all Firebase dependencies: " + std::string(engine::dependencyStatusName(status)));
    });
}

void FireBaseInitializer::InitializeFirebase() {
    // Raised before the handler is looked up, so it reads true even when no handler is there.
    _firebaseInitialized = true;
    if (auto* handler = FirebaseAnalyticsHandler::Instance.get())
        handler->InitializeFirebase_Analytics();
    else
        engine::logError("FireBaseInitializer: no FirebaseAnalyticsHandler in the scene; Firebase events stay off");
}

void FireBaseInitializer::describe(engine::TypeBuilder<FireBaseInitializer>& t) {
    using F = FireBaseInitializer;
    t.staticField("Instance", &F::Instance)
        .field("_dependencyStatus", &F::_dependencyStatus)
        .field("_firebaseInitialized", &F::_firebaseInitialized)
        .method("OnFireBase", &F::OnFireBase)
        .method("InitializeFirebase", &F::InitializeFirebase);
}

}  // namespace busline
