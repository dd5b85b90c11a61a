/*
 * Counts watched videos towards a goal and keeps the count in the store under _SavedStoreKey.
 * Enabling reads the count back and fills in the texts, and Rewarded adds one, saves, and either
 * plays the counter sound or gives the reward.
 */
#include "ads/rewarded_counter.h"

namespace busline {

void RewardedCounter::onEnable() {
    // A source set in the scene wins; otherwise one on the same object is used.
    if (!_aS)
        _aS = getComponent<engine::AudioSource>();
    _WatchCount = engine::store().getInt(_SavedStoreKey);
    if (auto* t = _WatchedCountText.get())
        t->text = std::to_string(_WatchCount);
    if (auto* t = _TotalCountText.get())
        t->text = std::to_string(_TotalCount);
    // Already earned on an earlier showing.
    if (_WatchCount >= _TotalCount)
        gameObject().setActive(false);
}

void RewardedCounter::Rewarded() {
    // Past the largest int the count wraps to a negative number, which is below a positive goal
    // again.
    _WatchCount = engine::wrappingAdd(_WatchCount, 1);
    engine::store().setInt(_SavedStoreKey, _WatchCount);
    // A watched video must not be lost to a crash before the end of the frame.
    engine::store().save();
    if (auto* t = _WatchedCountText.get())
        t->text = std::to_string(_WatchCount);
    // With a goal of 3, the second video plays the counter sound and the third goes on to the
    // reward. The object stays visible until Destroyit or its next enabling.
    if (_WatchCount < _TotalCount) {
        playOnce(_CounterSound);
        return;
    }
    // Reached (or passed, if the scene keeps calling): the reward fires every time.
    playOnce(_RewardSound);
    _OnRewarded.invoke();
}

void RewardedCounter::playOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    if (auto* source = _aS.get())
        source->playOneShot(clip, 1.0f);
    else
        engine::logError("AudioSource  is Empty");
}

// Only deactivates the object; it is not destroyed and can be enabled again.
void RewardedCounter::Destroyit() {
    gameObject().setActive(false);
}

void RewardedCounter::describe(engine::TypeBuilder<RewardedCounter>& t) {
    t.field("_SavedStoreKey", &RewardedCounter::_SavedStoreKey)
        .field("_WatchedCountText", &RewardedCounter::_WatchedCountText)
        .field("_TotalCountText", &RewardedCounter::_TotalCountText)
        .field("_WatchCount", &RewardedCounter::_WatchCount)
        .field("_TotalCount", &RewardedCounter::_TotalCount)
        .field("_RewardSound", &RewardedCounter::_RewardSound)
        .field("_CounterSound", &RewardedCounter::_CounterSound)
        .field("_OnRewarded", &RewardedCounter::_OnRewarded)
        .field("_aS", &RewardedCounter::_aS)
        .method("Rewarded", &RewardedCounter::Rewarded)
        .method("Destroyit", &RewardedCounter::Destroyit)
        .method("ShowRewarded", &RewardedCounter::ShowRewarded);
}

}  // namespace busline
