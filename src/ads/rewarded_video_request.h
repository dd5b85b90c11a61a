#pragma once

#include "platform/core/engine.h"

namespace busline {

// One rewarded video asked for by a screen, with the screen's own calls for its outcome:
// Show() asks the ad facade for a rewarded video behind its countdown panel; `_OnWatched`
// runs once for each video the viewer earned the reward of, `_OnNotWatched` when the
// facade answers that it had no video to show. A screen binds what a watched video pays
// (a counter's Rewarded(), coins) to `_OnWatched`, never to the button itself. Without a
// facade Show() does nothing.
class RewardedVideoRequest : public engine::Behaviour {
public:
    engine::EventList _OnWatched;
    engine::EventList _OnNotWatched;

    void Show();

    static void describe(engine::TypeBuilder<RewardedVideoRequest>& t);
};

}  // namespace busline
