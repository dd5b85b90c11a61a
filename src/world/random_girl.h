#pragma once

#include <cstdint>

#include "platform/core/engine.h"

namespace busline {

// A figure that varies: each time it is shown, one of its first three children (drawn at
// random) is switched on. Earlier picks stay on.
class randomGirl : public engine::Behaviour {
public:
    void onEnable() override;

    static void describe(engine::TypeBuilder<randomGirl>& t);

private:
    std::int32_t rang = 3;
    std::int32_t temp = 0;
};

}  // namespace busline
