/*
 * Passes a screen's request to the ad facade and turns the facade's two answers into the screen's
 * own event lists.
 */
#include "ads/rewarded_video_request.h"

#include "ads/ads_controller.h"

namespace busline {

void RewardedVideoRequest::Show() {
    auto* ads = AdsController::Instance.get();
    if (!ads)
        return;
    // The answer may come frames later, after the screen has gone.
    engine::Ref<RewardedVideoRequest> self(this);
    // The callbacks capture `self` rather than `this`, so each can test whether the component is
    // still there and drop its outcome if not.
    ads->ShowRewardedAd_Loading_Admob(
        [self] {
            if (auto* request = self.get())
                request->_OnWatched.invoke();
        },
        [self] {
            if (auto* request = self.get())
                request->_OnNotWatched.invoke();
        });
}

void RewardedVideoRequest::describe(engine::TypeBuilder<RewardedVideoRequest>& t) {
    t.field("_OnWatched", &RewardedVideoRequest::_OnWatched)
        .field("_OnNotWatched", &RewardedVideoRequest::_OnNotWatched)
        .method("Show", &RewardedVideoRequest::Show);
}

}  // namespace busline
