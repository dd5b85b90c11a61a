#pragma once

#include <vector>

#include "platform/core/engine.h"

namespace busline {

// Puts its object back at the fixed return point of the map it was made for.
class myWayPointManager : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> wayPoints;

    static constexpr engine::Vector3 kReturnPosition{-1146.411f, 0.431f, -470.326f};
    static constexpr engine::Vector3 kReturnEuler{0, 177.2f, 0};

    void assignNextWayPoint();

    static void describe(engine::TypeBuilder<myWayPointManager>& t);
};

}  // namespace busline
