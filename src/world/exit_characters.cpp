/*
 * Deactivates its own object when turnOffCharacter is called, and registers that method by name.
 */
#include "world/exit_characters.h"

namespace busline {

void exitCharacters::describe(engine::TypeBuilder<exitCharacters>& t) {
    t.method("turnOffCharacter", &exitCharacters::turnOffCharacter);
}

void exitCharacters::turnOffCharacter() {
    gameObject().setActive(false);
}

}  // namespace busline
