#pragma once

#include "platform/services/ad_sdk.h"

// Where the game keeps its ads, for the tools that look at a running game (the scenario
// runner): the runner asks the ad SDK what a view shows, and the game only which view sits
// in which of its slots.
namespace app {

// The banner view in the ad manager's slot `index` (from 0, in the order of its banner
// units), or null: no ad facade, no manager, an empty slot or no such slot.
const engine::ads::BannerView* bannerInSlot(int index);

}  // namespace app
