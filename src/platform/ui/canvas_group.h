#pragma once

#include "platform/core/engine.h"

namespace engine {

// Fades and gates a whole subtree of a user interface. Disabled groups have no effect.
class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;       // false: the pointer passes through, nothing in it takes input
    bool ignoreParentGroups = false;  // groups above this one no longer count

    static void describe(TypeBuilder<CanvasGroup>& t) {
        t.field("alpha", &CanvasGroup::alpha)
            .field("interactable", &CanvasGroup::interactable)
            .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }
};

// False when a group on the object or above it is not interactable or does not block
// raycasts; the search stops after the nearest group with ignoreParentGroups.
bool groupsAllowInput(const GameObject& g);
// False when a group on the object or above it lets the pointer through.
bool groupsAllowRaycasts(const GameObject& g);
// The product of the groups' alphas (clamped 0..1), for drawing.
float groupAlpha(const GameObject& g);

}  // namespace engine
