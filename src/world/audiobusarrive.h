#pragma once

#include "platform/core/engine.h"

namespace engine {
class AudioSource;
}

namespace busline {

// A sound that plays while the bus is inside its volume (a station announcement).
class audiobusarrive : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> play;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<audiobusarrive>& t);
};

}  // namespace busline
