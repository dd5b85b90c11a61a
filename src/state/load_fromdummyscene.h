#pragma once

#include "platform/core/engine.h"

namespace busline {

// The hand-off scene's only script: 0.3 s after it is enabled, the driving scene replaces
// the hand-off scene.
class loadFromdummyscene : public engine::Behaviour {
public:
    static constexpr double kDelaySeconds = 0.3;

    void onEnable() override;
    void Here();

    static void describe(engine::TypeBuilder<loadFromdummyscene>& t);
};

}  // namespace busline
