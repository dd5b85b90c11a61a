/*
 * Calls GameAnalytics' initialize from start and from four listener methods, one for each
 * tracking-permission answer. The answer itself is not used: a denial leads to the same call as a
 * consent.
 */
#include "ads/game_analytics_initializer.h"

#include "platform/services/analytics.h"

namespace busline {

// Does not wait for a permission answer, so a listener called later makes a further initialize
// call.
void GameAnalyticsInitializer::start() {
    engine::gameanalytics::initialize();
}

void GameAnalyticsInitializer::GameAnalyticsATTListenerNotDetermined() {
    engine::gameanalytics::initialize();
}

void GameAnalyticsInitializer::GameAnalyticsATTListenerRestricted() {
    engine::gameanalytics::initialize();
}

void GameAnalyticsInitializer::GameAnalyticsATTListenerDenied() {
    engine::gameanalytics::initialize();
}

void GameAnalyticsInitializer::GameAnalyticsATTListenerAuthorized() {
    engine::gameanalytics::initialize();
}

void GameAnalyticsInitializer::describe(engine::TypeBuilder<GameAnalyticsInitializer>& t) {
    using G = GameAnalyticsInitializer;
    // Registers the listeners by name; start is an engine callback and is not listed.
    t.method("GameAnalyticsATTListenerNotDetermined", &G::GameAnalyticsATTListenerNotDetermined)
        .method("GameAnalyticsATTListenerRestricted", &G::GameAnalyticsATTListenerRestricted)
        .method("GameAnalyticsATTListenerDenied", &G::GameAnalyticsATTListenerDenied)
        .method("GameAnalyticsATTListenerAuthorized", &G::GameAnalyticsATTListenerAuthorized);
}

}  // namespace busline
