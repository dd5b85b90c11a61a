#pragma once

#include "platform/core/engine.h"

namespace busline {

// Starts GameAnalytics when the scene starts, and again on any answer to the iOS
// tracking-permission prompt.
class GameAnalyticsInitializer : public engine::Behaviour {
public:
    void start() override;
    void GameAnalyticsATTListenerNotDetermined();
    void GameAnalyticsATTListenerRestricted();
    void GameAnalyticsATTListenerDenied();
    void GameAnalyticsATTListenerAuthorized();

    static void describe(engine::TypeBuilder<GameAnalyticsInitializer>& t);
};

}  // namespace busline
