#pragma once

#include "platform/core/engine.h"

namespace busline {

// Two fixed sizes of a button, bound to its press and release.
class ButtonSizer : public engine::Behaviour {
public:
    void decreaseSize() { transform().setLocalScale({0.6f, 0.6f, 0.6f}); }
    void increaseSize() { transform().setLocalScale({0.7f, 0.7f, 0.7f}); }

    static void describe(engine::TypeBuilder<ButtonSizer>& t) {
        t.method("decreaseSize", &ButtonSizer::decreaseSize).method("increaseSize", &ButtonSizer::increaseSize);
    }
};

}  // namespace busline
