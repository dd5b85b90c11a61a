/*
 * Works out how the canvas groups on an object and its ancestors combine. The three queries share
 * one upward walk, forEachGroup, and differ in what their callback gathers and when it stops.
 */
#include "platform/ui/canvas_group.h"

#include "platform/ui/ui_math.h"

namespace engine {

namespace {
// Visits the enabled groups from the object upwards until `f` says stop or a group
// ignores its parents.
template <class F>
void forEachGroup(const GameObject& g, F&& f) {
    for (const Transform* t = &g.transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* group : t->gameObject().getComponents<CanvasGroup>()) {
            if (!group->enabled())
                continue;
            if (!f(*group))
                return;
            // The flag takes effect after the other groups on this object have been visited too.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop)
            return;
    }
}
}  // namespace

bool groupsAllowInput(const GameObject& g) {
    bool allowed = true;
    forEachGroup(g, [&](const CanvasGroup& group) {
        // Overwriting is enough, because the walk ends at the first false.
        allowed = group.interactable && group.blocksRaycasts;
        return allowed;
    });
    return allowed;
}

bool groupsAllowRaycasts(const GameObject& g) {
    bool allowed = true;
    forEachGroup(g, [&](const CanvasGroup& group) {
        allowed = group.blocksRaycasts;
        return allowed;
    });
    return allowed;
}

float groupAlpha(const GameObject& g) {
    float a = 1;
    forEachGroup(g, [&](const CanvasGroup& group) {
        // Clamped before multiplying: alphas of 0.5 and 3 give 0.5, not 1.5.
        a *= clamp01(group.alpha);
        return true;
    });
    return a;
}

}  // namespace engine
