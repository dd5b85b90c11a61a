#pragma once

#include "platform/core/engine.h"
#include "platform/services/analytics.h"

namespace busline {

// Makes sure Firebase can run on the device, then switches on its analytics. The first
// one persists across scene loads when it is a root; later copies stay inert.
class FireBaseInitializer : public engine::Behaviour {
public:
    static inline engine::Ref<FireBaseInitializer> Instance;
    engine::FirebaseDependencyStatus _dependencyStatus = engine::FirebaseDependencyStatus::UnavailableOther;
    bool _firebaseInitialized = false;

    void awake() override;
    void OnFireBase();
    void InitializeFirebase();

    static void describe(engine::TypeBuilder<FireBaseInitializer>& t);
};

}  // namespace busline
