#pragma once

#include "platform/core/engine.h"

namespace busline {

// Marks the first start of the free-coins screen in the saved store ("FirstTime").
class FreeCoins1stTime : public engine::Behaviour {
public:
    void start() override;

    static void describe(engine::TypeBuilder<FreeCoins1stTime>&) {}
};

}  // namespace busline
