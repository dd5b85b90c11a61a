#pragma once

#include "platform/core/engine.h"

namespace busline {

// A button that slides up on one press and back down on the next, ignoring presses
// while it moves.
class ButtonAnimationScript : public engine::Behaviour {
public:
    bool myUpcheck = false;  // the button is raised
    bool up = true;          // the next press raises it
    bool touchEnabled = true;
    float positionIncrement = 60;  // local units
    float speed = 1;               // seconds per slide

    void start() override;
    void onDisable() override;

    void Clicked();
    void Up();
    void Down();
    void PositionDown();

    engine::Sequence touchLock();

    static void describe(engine::TypeBuilder<ButtonAnimationScript>& t);

private:
    void slideBy(float dy);
};

}  // namespace busline
