#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace busline {

// A garage of animated vehicles: wrap-around browsing where the shown vehicle drives out
// and the next one drives in, a price and a specification panel per vehicle, buying with
// coins, and its own garage music. The garage's buttons ignore input while a vehicle
// drives in.
class busselectionbyozrin : public engine::Behaviour {
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    GameObjectRef gaaregeprobss;
    GameObjectRef gaaregeon;
    engine::Ref<engine::Canvas> vehcanvas;  // the garage's buttons
    std::int32_t tempBnum = 0;              // the vehicle driving out
    // Each carries an Animator with the states "BusForward<N>" and "busArrive<N>".
    std::vector<GameObjectRef> vehicle;
    GameObjectRef buybutton;
    GameObjectRef selectbutton;
    GameObjectRef notenoughcoipanel;
    GameObjectRef nextpanel;
    GameObjectRef currentpanel;
    std::vector<std::int32_t> priceofvehicle;
    std::vector<GameObjectRef> SPEC;
    engine::Ref<engine::Text> priceholder;
    std::int32_t currentvehicle = 0;
    static inline engine::Ref<busselectionbyozrin> _instance;

    static constexpr double kDriveSeconds = 3;
    static constexpr double kNotEnoughSeconds = 2;

    void start() override;
    void onEnable() override;
    void onDisable() override;

    void checkbuyornotvehicle();
    void OffVehcles();
    void selectvehicle();
    void buyvehicle();
    void end();
    void unlockallvehicle();
    void leftvehicle();
    void rightvehicle();
    void offbusanim();
    void offbusanim2();
    void aadd() {}

    static void describe(engine::TypeBuilder<busselectionbyozrin>& t);

private:
    void stepBy(int by);
    void blockInput(bool blocked);
    void switchMusic(bool garage);
};

}  // namespace busline
