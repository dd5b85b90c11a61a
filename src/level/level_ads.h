#pragma once

#include <functional>

// The level's requests to the ad facade, in one place. Each checks that the facade is
// there and answers false (doing nothing) when it is not.
namespace busline::level_ads {

// The level's banners: every banner hidden, then the top-right one shown.
bool showLevelBanners();
// A rewarded video behind the facade's countdown panel; `reward` runs when it was
// watched, `failed` when it was not.
bool showRewardedWithLoading(std::function<void()> reward, std::function<void()> failed);

}  // namespace busline::level_ads
