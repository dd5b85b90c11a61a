/*
 * Measures how traffic behaves in a running world and drives a body through that traffic along a
 * line. TrafficWatch::look collects the active cars and their boxes into two lists with matching
 * indices, counts overlaps from the boxes, then compares each car with what it remembered at the
 * last look to add up distance and standing time; summary prints the totals.
 * RouteWalker::fixedUpdate plans a step, cuts it short for stands, the end of the line or cars in
 * the way, and then places its object. The two classes share no state.
 */
#include "platform/traffic/traffic_watch.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/components/physics.h"
#include "platform/components/rigidbody.h"
#include "platform/roads/polyline.h"
#include "platform/traffic/traffic_car.h"
#include "platform/traffic/traffic_control.h"

namespace engine {

namespace {

// Radius of the circle around the box's ground footprint, which holds at any yaw: half extents of
// 3 and 4 give 5.
float reachOf(const OrientedBox& b) {
    return std::hypot(b.halfExtents.x, b.halfExtents.z);
}

std::vector<OrientedBox> solidBoxes(Engine& engine, const std::string& tag) {
    std::vector<OrientedBox> out;
    if (tag.empty())
        return out;
    for (GameObject* g : engine.findAllWithTag(tag))
        for (BoxCollider* box : g->getComponentsInChildren<BoxCollider>())
            if (!box->isTrigger && box->isActiveAndEnabled())
                out.push_back(box->worldBox());
    return out;
}

}  // namespace

void TrafficWatch::look(Engine& engine, const std::string& avoidTag) {
    std::vector<TrafficCar*> cars;
    engine.forEachObject([&](GameObject& g) {
        if (g.activeInHierarchy())
            if (auto* car = g.getComponent<TrafficCar>(); car && car->isActiveAndEnabled() && car->onNetwork())
                cars.push_back(car);
        return true;
    });
    const double now = engine.time().time;
    // A clock that has not moved on leaves the figures and the cars' memory untouched, so a paused
    // game does not add standing time. A negative lastTime_ marks the first look.
    if (lastTime_ >= 0 && now <= lastTime_)
        return;
    // The first look has no earlier time to subtract and counts as one fixed step. Later looks use
    // the time that really passed, so standing times stay right when steps go by without a look.
    const float dt = lastTime_ < 0 ? static_cast<float>(engine.time().fixedDeltaTime) : static_cast<float>(now - lastTime_);
    lastTime_ = now;
    ++figures_.steps;
    seconds_ += dt;
    figures_.cars = static_cast<int>(cars.size());
    std::vector<OrientedBox> boxes;
    boxes.reserve(cars.size());
    for (TrafficCar* car : cars) boxes.push_back(car->box());
    // Starting j at i + 1 takes each pair once: three cars make three pairs. A pair that stays
    // overlapped is counted again at the next look.
    for (std::size_t i = 0; i < cars.size(); ++i)
        for (std::size_t j = i + 1; j < cars.size(); ++j) {
            // Boxes whose centres lie farther apart than both radii together cannot touch, so the
            // costlier box test is spared for them.
            if (groundDistance(boxes[i].center, boxes[j].center) > reachOf(boxes[i]) + reachOf(boxes[j]))
                continue;
            if (boxesOverlap(boxes[i], boxes[j]))
                ++figures_.carOverlaps;
        }
    for (const OrientedBox& bus : solidBoxes(engine, avoidTag))
        for (const OrientedBox& b : boxes) {
            if (groundDistance(bus.center, b.center) > reachOf(bus) + reachOf(b))
                continue;
            // With the default contactDepth of 0.05, an overlap of 0.03 is still touching and one
            // of 0.08 is counted.
            if (auto c = testBoxes(bus, b); c && c->depth > contactDepth)
                ++figures_.busOverlaps;
        }
    for (std::size_t i = 0; i < cars.size(); ++i) {
        TrafficCar* car = cars[i];
        // A car met for the first time gets a fresh entry with known false, so it adds no distance
        // and no standing time until the next look.
        Seen& s = seen_[car];
        const Vector3 at = boxes[i].center;
        const float moved = s.known ? groundDistance(at, s.at) : 0;
        figures_.metres += moved;
        // The move is measured from the previous look, not from where the car first stopped, so a
        // creep of under a millimetre per look counts as standing.
        if (s.known && moved < 0.001f) {
            s.still += dt;
            // Naming a reason resets this timer but not `still`: 4 s without a reason and then 1 s
            // with one leave still at 5 and unexplained at 0, while longestUnexplained keeps the
            // 4.
            s.unexplained = car->waiting() == TrafficWait::None ? s.unexplained + dt : 0;
        } else {
            s.still = 0;
            s.unexplained = 0;
        }
        s.at = at;
        s.known = true;
        // While the record holder goes on standing this runs at each counted look, so `worst`
        // carries its latest lane and reason.
        if (s.still > figures_.longestStill) {
            figures_.longestStill = s.still;
            figures_.worst = fmt::format("{} on lane {} ({})", car->gameObject().path(), car->lane,
                                         enumNames(TrafficWait{})[static_cast<std::size_t>(car->waiting())]);
        }
        figures_.longestUnexplained = std::max(figures_.longestUnexplained, s.unexplained);
    }
}

std::string TrafficWatch::summary() const {
    const Figures& f = figures_;
    return fmt::format(
        "{} cars, {:.0f} s: {} car overlaps, {} into the bus, longest still {:.1f} s ({}), longest unexplained "
        "{:.1f} s, {:.0f} km driven",
        f.cars, seconds_, f.carOverlaps, f.busOverlaps, f.longestStill, f.worst.empty() ? "none" : f.worst, f.longestUnexplained,
        f.metres / 1000);
}

void RouteWalker::fixedUpdate() {
    if (line.empty())
        return;
    const float dt = static_cast<float>(time().fixedDeltaTime);
    // The first solid box gives the size of the body. Without one the half length falls back to 5,
    // and `clear` lets every step through.
    BoxCollider* own = nullptr;
    for (BoxCollider* b : gameObject().getComponentsInChildren<BoxCollider>())
        if (!b->isTrigger) {
            own = b;
            break;
        }
    const float halfLength = own ? own->size.z / 2 : 5;
    auto* net = Engine::current().findObjectOfType<RoadNetwork>();
    // Tells whether the body could stand at distance `at` along the line. It needs both a road
    // network and a solid box to test anything.
    auto clear = [&](float at) {
        if (!net || !own)
            return true;
        const Polyline::Place p = line.at(at);
        OrientedBox ahead;
        ahead.rotation = Quaternion::euler(0, headingOf(p.direction), 0);
        // Growing the half length and moving the centre by half the clearance each keeps the rear
        // in place and pushes the front out by the full clearance: half length 5 and clearance 3
        // span from 5 behind to 8 ahead.
        ahead.halfExtents = {own->size.x / 2, own->size.y / 2 + 2, halfLength + clearance / 2};
        ahead.center = p.position + p.direction * (clearance / 2) + Vector3{0, height, 0};
        OrientedBox there = ahead;
        there.halfExtents.z = halfLength;
        there.center = p.position + Vector3{0, height, 0};
        for (TrafficCar* car : TrafficControl::of(*net).cars()) {
            if (groundDistance(car->box().center, ahead.center) > ahead.halfExtents.z + car->halfLength() + 3)
                continue;
            // A car that stands waiting for the bus is passed, as long as the bus does
            // not touch it; any other keeps the bus its clearance behind.
            if (boxesOverlap(car->waiting() == TrafficWait::Obstacle ? there : ahead, car->box()))
                return false;
        }
        return true;
    };
    // The first stand is set here rather than at construction, so it uses the standEvery in force
    // at the first update with a line.
    if (nextStand_ < 0)
        nextStand_ = standEvery;
    float step = speed * dt;
    if (stood_ > 0) {
        stood_ -= dt;
        step = 0;
    } else if (along_ + step >= nextStand_) {
        // Cuts the step to end on the stand itself: at 299.9 with a stand at 300, a step of 0.16
        // becomes 0.1.
        step = nextStand_ - along_;
        nextStand_ += standEvery;
        stood_ = standSeconds;
    }
    // The jump to the start takes a whole update and drops the rest of the step. While a car
    // occupies the first point, the body waits where it is.
    if (along_ + step >= line.length()) {
        if (!clear(0))
            step = 0;
        else {
            along_ = 0;
            nextStand_ = standEvery;
            step = 0;
        }
    }
    if (step > 0 && !clear(along_ + step))
        step = 0;
    // along_ goes back to 0 on each lap, while travelled_ keeps growing over all of them.
    along_ += step;
    travelled_ += step;
    const Polyline::Place p = line.at(along_);
    const Vector3 pos = p.position + Vector3{0, height, 0};
    const Quaternion rot = Quaternion::euler(0, headingOf(p.direction), 0);
    if (auto* body = getComponent<Rigidbody>(); body && body->isActiveAndEnabled()) {
        body->movePosition(pos);
        body->moveRotation(rot);
    } else {
        transform().setPosition(pos);
        transform().setRotation(rot);
    }
    placed_ = true;
}

}  // namespace engine
