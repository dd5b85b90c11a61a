#pragma once

#include "platform/core/engine.h"

namespace engine {
class AudioSource;
}

namespace busline {

// A tyre lying on the road: the bus rolling over it plays a thump and stops the tyre's
// bounce; once past, the bounce starts again.
class TYRE : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> audio;

    static constexpr double kStopAfter = 0.5;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<TYRE>& t);

private:
    engine::Sequence stopBounce(engine::Ref<engine::GameObject> tyre);
    engine::Sequence restartBounce(engine::Ref<engine::GameObject> tyre);
};

}  // namespace busline
