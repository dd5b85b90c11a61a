/*
 * Shows or folds the panel by setting three fields on its CanvasGroup together, adding the group
 * first when missing.
 */
#include "platform/ui/folding_panel.h"

#include "platform/ui/canvas_group.h"

namespace engine {

void FoldingPanel::apply() {
    CanvasGroup* group = gameObject().getComponent<CanvasGroup>();
    if (!group)
        group = &gameObject().addComponent<CanvasGroup>();
    group->alpha = open ? 1.0f : 0.0f;
    group->blocksRaycasts = open;
    group->interactable = open;
}

}  // namespace engine
