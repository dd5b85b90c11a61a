#pragma once

#include "platform/core/engine.h"

namespace busline {

// The developer panel's buttons, forwarded to the ad facade (nothing happens without one).
class Testingads : public engine::Behaviour {
public:
    void ShowBanner(int index);
    void HideBanner(int index);
    void DestroyBanner(int index);
    void ShowInterStitial();
    void ShowRewarded();
    // Written whatever the facade's DebugMode says: the panel is for checking rewards.
    void REWARD();

    static void describe(engine::TypeBuilder<Testingads>& t);
};

}  // namespace busline
