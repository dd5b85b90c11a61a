/*
 * Follows the analytics components from scene load to their first events, against simulated
 * Firebase and GameAnalytics back ends that record what they receive. loadAnalytics puts the
 * components in a scene, and the frames run afterwards let the Firebase dependency check answer.
 * The tests cover a good and a failed check, a duplicate handler, repeated GameAnalytics
 * initialisation, and ad revenue arriving while Firebase is off.
 */
#include <string>

#include "ads/fire_base_initializer.h"
#include "ads/firebase_analytics_handler.h"
#include "ads/game_analytics_initializer.h"
#include "ads_fixture.h"

using busline::FirebaseAnalyticsHandler;
using busline::FireBaseInitializer;

namespace {

class AnalyticsStartupTest : public ads_testing::AdsTest {
protected:
    // An analytics object as the boot scene holds it, plus a second handler when asked.
    void loadAnalytics(bool secondHandler = false) {
        // The objects array is left open here and closed after the optional second handler, whose
        // text starts with its own comma so the JSON is valid either way.
        std::string json = R"({ "format": 1, "objects": [
            { "id": "a", "name": "Analytics", "components": [
                { "type": "GameAnalyticsInitializer" }, { "type": "FireBaseInitializer" },
                { "type": "FirebaseAnalyticsHandler" }, { "type": "AttPermissionRequest" } ] })";
        if (secondHandler)
            json += R"(, { "id": "b", "name": "Second", "components": [ { "type": "FirebaseAnalyticsHandler" } ] })";
        json += "] }";
        auto problems = loadText(json);
        ASSERT_TRUE(problems.empty()) << problems.front();
    }
};

TEST_F(AnalyticsStartupTest, FirebaseStartsAfterItsDependencyCheckAndThenTakesEvents) {
    loadAnalytics();
    // The instance is set as soon as the scene has loaded, while isInitialized turns true only in
    // the following frame.
    auto& handler = *FirebaseAnalyticsHandler::Instance;
    handler.LogFirebaseEvent("early", "p", "v");  // before the check has answered: dropped
    EXPECT_FALSE(handler.isInitialized);
    frames(1);
    EXPECT_TRUE(handler.isInitialized);
    EXPECT_TRUE(FireBaseInitializer::Instance->_firebaseInitialized);
    EXPECT_EQ(FireBaseInitializer::Instance->_dependencyStatus, engine::FirebaseDependencyStatus::Available);
    EXPECT_TRUE(e().log().contains("Enabling data collection."));
    EXPECT_TRUE(e().log().contains("Set user properties."));
    EXPECT_TRUE(analytics().firebaseCollectionEnabled());
    EXPECT_EQ(analytics().firebaseUserProperties().at("sign_up_method"), "Google");
    EXPECT_EQ(analytics().firebaseSessionTimeout(), 1800);
    EXPECT_EQ(analytics().gaInitializations(), 1);

    handler.LogFirebaseEvent("late", "p", "v");
    handler.LogFirebaseEvent("plain");
    EXPECT_FALSE(analytics().contains("early"));
    // The recorded text joins event name, parameter and value without separators: "late", "p" and
    // "v" give "latepv".
    EXPECT_TRUE(analytics().contains("Firebase latepv"));
    EXPECT_TRUE(analytics().contains("Firebase plain"));
    EXPECT_TRUE(e().log().contains("True plain"));
    EXPECT_TRUE(FireBaseInitializer::Instance->gameObject().survivesLoads());
}

TEST_F(AnalyticsStartupTest, AFailedDependencyCheckLogsItsStatusAndFirebaseStaysOff) {
    // Set before loading, so the check started by the scene already gets this answer.
    analytics().firebase("unavailable");
    loadAnalytics();
    // One frame more than the successful check needs, so a false isInitialized means a refusal and
    // not an answer still to come.
    frames(2);
    EXPECT_TRUE(e().log().contains("Could not resolve all Firebase dependencies: UnavailableOther"));
    EXPECT_FALSE(FirebaseAnalyticsHandler::Instance->isInitialized);
    FirebaseAnalyticsHandler::Instance->LogFirebaseEvent("x", "y", "z");
    EXPECT_EQ(analytics().count("Firebase", "event"), 0u);
    EXPECT_EQ(analytics().firebaseDependencyChecks(), 1);
}

TEST_F(AnalyticsStartupTest, ASecondHandlerIsDestroyedAndTheFirstStays) {
    loadAnalytics(true);
    // Holds the instance from before the frame, so a later handler replacing it would show up in
    // the comparison.
    const auto first = FirebaseAnalyticsHandler::Instance;
    frames(1);
    EXPECT_TRUE(FirebaseAnalyticsHandler::Instance == first);
    EXPECT_EQ(first->gameObject().name, "Analytics");
    EXPECT_EQ(e().findByPath("/Second"), nullptr);
}

TEST_F(AnalyticsStartupTest, EveryTrackingPermissionAnswerInitialisesGameAnalyticsAgain) {
    loadAnalytics();
    frames(1);
    auto& ga = *e().findByPath("/Analytics")->getComponent<busline::GameAnalyticsInitializer>();
    ga.GameAnalyticsATTListenerNotDetermined();
    ga.GameAnalyticsATTListenerRestricted();
    ga.GameAnalyticsATTListenerDenied();
    ga.GameAnalyticsATTListenerAuthorized();
    // One initialisation at start-up plus one for each of the four answers makes five.
    EXPECT_EQ(analytics().gaInitializations(), 5);
}

TEST_F(AnalyticsStartupTest, ARevenueEventBeforeFirebaseIsReadyReachesGameAnalyticsOnly) {
    // The facade and the analytics start together; the banner's revenue comes before the
    // dependency check has answered, because the check is slow on this device.
    analytics().firebase("unavailable");
    loadAnalytics();
    // Without latency the banner can load and report its revenue within the single frame after it
    // is shown.
    net().latency(0);
    auto problems = loadText(facade.dump(), "boot.json");
    ASSERT_TRUE(problems.empty());
    frames(1);
    ads().showAdMobBannerTopRight();
    frames(1);
    EXPECT_TRUE(analytics().contains("GameAnalytics business USD 12500 Banner banner-1"));
    // This text is part of the Firebase revenue event, so its absence shows that only the
    // GameAnalytics half was sent.
    EXPECT_FALSE(analytics().contains("adValue.CurrencyCode"));
}

}  // namespace
