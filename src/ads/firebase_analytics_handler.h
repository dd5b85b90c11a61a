#pragma once

#include <string>

#include "platform/core/engine.h"

namespace busline {

// The one place Firebase events go through. Until Firebase has started (its dependency
// check passed and collection is on) events are dropped: there is no queue.
class FirebaseAnalyticsHandler : public engine::Behaviour {
public:
    static inline engine::Ref<FirebaseAnalyticsHandler> Instance;
    bool isInitialized = false;

    void awake() override;

    void LogFirebaseEvent(const std::string& eventName, const std::string& parameterName, const std::string& parameterValue);
    void LogFirebaseEvent(const std::string& eventName);
    void InitializeFirebase_Analytics();

    static void describe(engine::TypeBuilder<FirebaseAnalyticsHandler>& t);
};

}  // namespace busline
