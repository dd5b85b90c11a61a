#pragma once

#include "platform/core/engine.h"

namespace busline {

// Holds the panel the main menu shows while it waits for a rewarded video. The first one
// created stays registered; a later copy removes its own object.
class RewardedPanel : public engine::Behaviour {
public:
    static inline engine::Ref<RewardedPanel> instance;

    engine::Ref<engine::GameObject> _RewardedPanel;

    void awake() override;

    static void describe(engine::TypeBuilder<RewardedPanel>& t);
};

}  // namespace busline
