#pragma once

#include "platform/core/engine.h"

namespace engine {
class EventSystem;
class Selectable;
}  // namespace engine

namespace busline {

// Keyboard stepping through a menu: Shift+Tab moves the selection up (or, at the top,
// down). Tab alone does nothing.
class ChangeInput : public engine::Behaviour {
public:
    engine::Ref<engine::Selectable> firstInput;  // selected when the scene starts

    void awake() override;
    void start() override;
    void update() override;

    static void describe(engine::TypeBuilder<ChangeInput>& t);

private:
    engine::Ref<engine::EventSystem> system;
    bool warned_ = false;
};

}  // namespace busline
