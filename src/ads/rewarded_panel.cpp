/*
 * Claims the shared static reference in awake(), so code that looks the panel up finds nothing
 * before then.
 */
#include "ads/rewarded_panel.h"

namespace busline {

void RewardedPanel::awake() {
    if (instance) {
        engine::destroy(gameObject());
        return;
    }
    instance = this;
}

void RewardedPanel::describe(engine::TypeBuilder<RewardedPanel>& t) {
    t.staticField("instance", &RewardedPanel::instance).field("_RewardedPanel", &RewardedPanel::_RewardedPanel);
}

}  // namespace busline
