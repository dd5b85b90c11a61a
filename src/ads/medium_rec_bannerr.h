#pragma once

#include "platform/core/engine.h"

namespace busline {

// The medium rectangle at the bottom left while its panel is open.
class MediumRecBannerr : public engine::Behaviour {
public:
    void onEnable() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<MediumRecBannerr>&) {}
};

}  // namespace busline
