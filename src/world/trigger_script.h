#pragma once

#include "platform/core/engine.h"

namespace busline {

// A one-shot marker on the route: when the bus drives in, it fires once (its box
// collider turns solid and off), shows an object, holds or frees the bus, may put the
// bus at a fixed pose and may drop the pumpkin on it.
class TriggerScript : public engine::Behaviour {
public:
    engine::EventList onenable;
    engine::EventList onDisenable;
    // Scenes call this field "onTriggerEnter"; the C++ name leaves the contact hook free.
    engine::Ref<engine::GameObject> onTriggerEnterObject;
    bool kinimaticPlayer = false;
    engine::Ref<engine::Transform> PlayerPos;
    bool PlayerPosbool = false;
    engine::Ref<engine::GameObject> Pumpkin;
    bool Pumpkinbool = false;

private:
    engine::Ref<engine::Transform> playerpos;  // the bus, as the drop found it

public:
    engine::Ref<engine::GameObject> Snoww;

    static constexpr float kDropHeight = 10.0f;
    static constexpr double kFirstFall = 1.2;  // child 0 falls, then child 1 lands
    static constexpr double kRelease = 1.0;    // then the bus may move again
    static constexpr double kClearAway = 8.0;  // then the pumpkin goes

    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider& other) override;

    void SnowOn();
    void iskinimaticPlayer(bool k);

    engine::Sequence pumpkinDrop();

    static void describe(engine::TypeBuilder<TriggerScript>& t);

private:
    void dropPumpkin(engine::GameObject& bus);
    void setPumpkinChild(int index, bool active);
};

}  // namespace busline
