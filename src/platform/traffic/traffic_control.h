#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/components/collider.h"
#include "platform/core/engine.h"
#include "platform/roads/road_network.h"

namespace engine {

class TrafficCar;

// The shared bookkeeping of the traffic on one road network, kept on the network's own
// object (the first car that drives the network adds it): which car is on which lane,
// which junction paths are held, and which paths may not be driven at the same time.
//
// Two paths through a junction conflict when a car on one could touch a car on the
// other: they end at the same place (they merge), or they pass nearer each other than a
// car is wide. Paths that start at the same place (they part) and paths that follow one
// another do not: cars on them keep their distance by following. A car asks for every
// path from the end of its road lane to the next road lane at once (on a roundabout:
// the way in, the pieces of the ring and the way out) and gets them only when no other
// car holds a conflicting one and the road lane it comes out on has room for it, so
// a car already on the ring is never cut up by one coming in, and no car stops inside a
// junction for want of room beyond it. Cars kept waiting go in the order they came.
class TrafficControl : public Behaviour {
public:
    // The control of the network, added on first use.
    static TrafficControl& of(RoadNetwork& network);

    RoadNetwork* network() { return network_.get(); }

    void join(TrafficCar& car);
    void leave(TrafficCar& car);
    // The car moved to another lane.
    void moved(TrafficCar& car, std::int32_t from, std::int32_t to);
    std::span<TrafficCar* const> carsOn(std::int32_t lane) const;
    // Files the car where it stands now, for near().
    void stand(TrafficCar& car, Vector3 at);
    // Calls f(car) for every car standing within about 16 m of `at` (and some farther).
    template <class F>
    void near(Vector3 at, F&& f) const {
        const std::int32_t cx = column(at.x), cz = row(at.z);
        for (std::int32_t z = std::max(cz - 1, 0); z <= std::min(cz + 1, rows_ - 1); ++z)
            for (std::int32_t x = std::max(cx - 1, 0); x <= std::min(cx + 1, columns_ - 1); ++x)
                for (TrafficCar* car : cells_[static_cast<std::size_t>(z * columns_ + x)]) f(*car);
    }
    std::span<TrafficCar* const> cars() const { return all_; }

    bool conflict(std::int32_t a, std::int32_t b);
    // Lanes that start where `lane` starts (the other ways out of the same place).
    std::span<const std::int32_t> siblings(std::int32_t lane);

    // Grants `paths` (junction lanes, in the order driven) and the room at the start of
    // `exit` (-1: none needed) to `car`, or refuses and grants nothing.
    bool reserve(TrafficCar& car, std::span<const std::int32_t> paths, std::int32_t exit);
    // The path is the car's from now on, whoever else holds it (a car put down inside a
    // junction); it asks for nothing.
    void hold(TrafficCar& car, std::int32_t path);
    void release(TrafficCar& car, std::int32_t path);
    void releaseAll(TrafficCar& car);
    // Who holds the path; null when nobody does.
    TrafficCar* holder(std::int32_t path) const;

    // The solid boxes of the things every car stops for (objects tagged with the cars'
    // `avoidTag`), looked for afresh every few seconds (every second while none of those
    // found is live), and their boxes taken once a
    // physics step: `round` is the car's count of the step it last drove in, which this
    // moves on to the present step (a car that comes round again starts the next one).
    std::span<const OrientedBox> obstacles(const std::string& tag, std::uint64_t& round);

    static void describe(TypeBuilder<TrafficControl>&) {}

private:
    // Cars filed in square cells over the network's extent (those off it in the edge
    // cells), each wider than any two road users' boxes reach.
    static constexpr float kCell = 16;
    std::int32_t column(float x) const {
        return static_cast<std::int32_t>(std::clamp((x - minX_) / kCell, 0.0f, static_cast<float>(columns_ - 1)));
    }
    std::int32_t row(float z) const {
        return static_cast<std::int32_t>(std::clamp((z - minZ_) / kCell, 0.0f, static_cast<float>(rows_ - 1)));
    }
    void prepare();
    std::vector<std::vector<TrafficCar*>> cells_;
    float minX_ = 0, minZ_ = 0;
    std::int32_t columns_ = 1, rows_ = 1;
    Ref<RoadNetwork> network_;
    bool prepared_ = false;
    std::vector<std::vector<TrafficCar*>> onLane_;
    std::vector<TrafficCar*> all_;
    // Per junction lane: the lanes of the same junction it conflicts with (sorted), and
    // the lanes that share its start.
    std::vector<std::vector<std::int32_t>> conflicts_;
    std::vector<std::vector<std::int32_t>> siblings_;
    std::vector<TrafficCar*> holders_;
    // Cars refused a way, in the order they first asked: a later car is not let through
    // ahead of an earlier one whose way conflicts with its own.
    struct Ask {
        TrafficCar* car = nullptr;
        std::vector<std::int32_t> paths;
        std::uint64_t order = 0;
    };
    std::vector<Ask> asks_;
    std::uint64_t asked_ = 0;
    // Cars granted a way into a road lane they have not reached yet, by that lane.
    std::vector<std::vector<TrafficCar*>> bound_;

    std::string obstacleTag_;
    double obstaclesFound_ = -1e9;
    std::vector<Ref<BoxCollider>> obstacleColliders_;
    std::vector<OrientedBox> obstacleBoxes_;
    std::uint64_t round_ = 1;
    std::uint64_t boxesRound_ = 0;
};

}  // namespace engine
