/*
 * Passes events to Firebase once InitializeFirebase_Analytics has run, which FireBaseInitializer
 * calls after its dependency check. isInitialized gates both LogFirebaseEvent overloads.
 */
#include "ads/firebase_analytics_handler.h"

#include "platform/services/analytics.h"

#include "ads/fire_base_initializer.h"

namespace busline {

void FirebaseAnalyticsHandler::awake() {
    // A second handler takes its whole game object with it, including other components on it.
    if (Instance && Instance.get() != this) {
        engine::destroy(gameObject());
        return;
    }
    Instance = this;
}

void FirebaseAnalyticsHandler::LogFirebaseEvent(const std::string& eventName, const std::string& parameterName,
                                                const std::string& parameterValue) {
    if (isInitialized)
        engine::firebase::logEvent(eventName, parameterName, parameterValue);
}

void FirebaseAnalyticsHandler::LogFirebaseEvent(const std::string& eventName) {
    // Stays empty when there is no initializer, so the log line then starts with a space. The text
    // is for the log only; isInitialized decides whether the event is sent.
    std::string started;
    if (auto* init = FireBaseInitializer::Instance.get())
        started = init->_firebaseInitialized ? "True" : "False";
    engine::debugLog(started + " " + eventName);
    if (isInitialized)
        engine::firebase::logEvent(eventName);
}

void FirebaseAnalyticsHandler::InitializeFirebase_Analytics() {
    engine::debugLog("Enabling data collection.");
    engine::firebase::setAnalyticsCollectionEnabled(true);
    engine::debugLog("Set user properties.");
    engine::firebase::setUserProperty(std::string(engine::firebase::kUserPropertySignUpMethod), "Google");
    // A player back after half an hour counts as a new visit.
    engine::firebase::setSessionTimeoutDuration(30 * 60);
    // Set last, so no event passes the gate before collection, user property and session timeout
    // are in place.
    isInitialized = true;
}

void FirebaseAnalyticsHandler::describe(engine::TypeBuilder<FirebaseAnalyticsHandler>& t) {
    using F = FirebaseAnalyticsHandler;
    // The cast picks the one-argument overload; the one with a parameter is not registered.
    t.staticField("Instance", &F::Instance)
        .field("isInitialized", &F::isInitialized)
        .method("LogFirebaseEvent", static_cast<void (F::*)(const std::string&)>(&F::LogFirebaseEvent))
        .method("InitializeFirebase_Analytics", &F::InitializeFirebase_Analytics);
}

}  // namespace busline
