#pragma once

#include <vector>

#include "platform/core/engine.h"

namespace busline {

// The short effect shown above the bus when it drives through a "pick" marker: one of
// the level's effect templates, chosen at random, riding 3 units above the bus for 3 s.
struct PickUpEffect {
    static constexpr const char* kNoTemplatesWarning = "No prefabs assigned to the array.";
    static constexpr float kHeight = 3.0f;
    static constexpr double kLifetime = 3.0;

    // The copy made, or null (and the warning) when there are no templates.
    static engine::GameObject* spawn(const std::vector<engine::Ref<engine::GameObject>>& templates, engine::GameObject& bus);
};

}  // namespace busline
