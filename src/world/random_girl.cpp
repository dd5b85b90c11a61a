/*
 * Draws a child index each time the object is enabled and activates that child, or warns when it
 * doesn't exist.
 */
#include "world/random_girl.h"

#include <string>

namespace busline {

void randomGirl::describe(engine::TypeBuilder<randomGirl>& t) {
    t.field("rang", &randomGirl::rang).field("temp", &randomGirl::temp);
}

void randomGirl::onEnable() {
    // The upper bound is exclusive, so 3 gives 0, 1 or 2.
    temp = engine::random().range(0, rang);
    engine::Transform* child = transform().child(temp);
    if (!child) {
        engine::logWarning("randomGirl: " + gameObject().path() + " has no child " + std::to_string(temp));
        return;
    }
    child->gameObject().setActive(true);
}

}  // namespace busline
