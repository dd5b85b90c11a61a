#pragma once

#include "platform/core/engine.h"

namespace busline {

// On a panel that wants the adaptive top banner in place of the top-right one while it
// is open; closing it also takes the medium rectangle away.
class GppanelAds : public engine::Behaviour {
public:
    void onEnable() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<GppanelAds>&) {}
};

}  // namespace busline
