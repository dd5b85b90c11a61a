#pragma once

#include "platform/core/engine.h"

namespace engine {

// A band of light sweeping across a graphic. While enabled, `location` runs from 0 to 1
// over `duration` seconds and starts again; the front end draws the band there.
class ShineEffect : public Behaviour {
public:
    float duration = 1;    // seconds per sweep
    float width = 0.25f;   // of the band, as a share of the graphic
    float rotation = 135;  // degrees
    float brightness = 1;
    bool ignoreTimeScale = false;  // true: sweeps on while the game is paused

    float location() const { return location_; }
    // Starts a sweep from the beginning (and enables the effect).
    void play();

    void update() override;

    static void describe(TypeBuilder<ShineEffect>& t) {
        t.field("duration", &ShineEffect::duration)
            .field("width", &ShineEffect::width)
            .field("rotation", &ShineEffect::rotation)
            .field("brightness", &ShineEffect::brightness)
            .field("ignoreTimeScale", &ShineEffect::ignoreTimeScale)
            .field("location", &ShineEffect::location_)
            .method("play", &ShineEffect::play);
    }

private:
    float location_ = 0;
    bool warned_ = false;
};

}  // namespace engine
