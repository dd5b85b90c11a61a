/*
 * Sets its object's position and Euler angles to two constants when assignNextWayPoint is called,
 * and registers that method by name.
 */
#include "world/my_way_point_manager.h"

namespace busline {

void myWayPointManager::describe(engine::TypeBuilder<myWayPointManager>& t) {
    t.field("wayPoints", &myWayPointManager::wayPoints).method("assignNextWayPoint", &myWayPointManager::assignNextWayPoint);
}

void myWayPointManager::assignNextWayPoint() {
    transform().setPosition(kReturnPosition);
    transform().setEulerAngles(kReturnEuler);
}

}  // namespace busline
