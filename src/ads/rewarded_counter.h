#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/components/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace busline {

// Counts the rewarded videos watched towards one reward, kept under its own key of the
// saved store; once the count reaches the total the reward fires and the counter stays
// hidden on every later showing.
class RewardedCounter : public engine::Behaviour {
public:
    std::string _SavedStoreKey;
    engine::Ref<engine::Text> _WatchedCountText;
    engine::Ref<engine::Text> _TotalCountText;
    std::int32_t _WatchCount = 0;
    std::int32_t _TotalCount = 0;
    std::shared_ptr<engine::AudioClip> _RewardSound;
    std::shared_ptr<engine::AudioClip> _CounterSound;
    engine::EventList _OnRewarded;
    engine::Ref<engine::AudioSource> _aS;

    void onEnable() override;

    void Rewarded();
    void Destroyit();
    void ShowRewarded() {}

    static void describe(engine::TypeBuilder<RewardedCounter>& t);

private:
    void playOnce(const std::shared_ptr<engine::AudioClip>& clip);
};

}  // namespace busline
