#include "platform/ui/canvas.h"

namespace engine {

Canvas* canvasOf(const GameObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>())
            return c;
    return nullptr;
}

Canvas* rootCanvasOf(const GameObject& g) {
    Canvas* found = nullptr;
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>())
            found = c;
    return found;
}

}  // namespace engine
