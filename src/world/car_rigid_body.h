#pragma once

#include <cstdint>

#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace busline {

// The fuel state of the level and the price of a refill at a pump. Nothing drains the
// tank while driving: it is full from the scene's start, and the pump stop is a paid halt.
// The quote (the scenes' "G90" and "CashToPay") is the level's PaidStops record.
class carRigidBody : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> loadingbar;  // carries the fuel bar's image
    float currentamount = 0;                    // the scene value is the tank's capacity; 100 once started
    float speed = 0;
    engine::Ref<engine::GameObject> warinigpnl;
    static inline engine::Ref<carRigidBody> Instance;
    bool amount = false;
    bool amountend = false;
    engine::Ref<engine::Text> fuelcash;
    engine::Ref<engine::GameObject> FuelPannal;
    static inline bool checkk = true;
    static inline float CurrentFuel = 0;
    float MaxFuel = 0;

    void start() override;

    // Three coins per unit between the capacity and the fuel amount (both truncated).
    void CashCalculation();
    void RefilFuel();
    void Pannaloff();
    void UnlimitedfuelInGameOffersPanel();
    void reduceDrag();
    void IncreaseDrag();

    static void describe(engine::TypeBuilder<carRigidBody>& t);
};

}  // namespace busline
