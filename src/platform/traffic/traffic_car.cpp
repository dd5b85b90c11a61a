/*
 * Drives traffic cars in fixed steps, along a waypoint path or over a road network, and sets out
 * the cars of a level. On a network a car is first placed on a lane; a driven step then extends
 * its route, measures the free way, chooses a speed and moves the body. Cars share a
 * TrafficControl that knows their lanes, positions and junction paths, so lane changes must be
 * reported to it. Disabling a car makes it leave and be placed again later. The spawner writes
 * lanes and poses before activating the cars, so placement finds them ready.
 */
#include "platform/traffic/traffic_car.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/components/collider.h"
#include "platform/components/physics.h"
#include "platform/components/rigidbody.h"
#include "platform/roads/polyline.h"
#include "platform/traffic/traffic_control.h"

namespace engine {

namespace {

// Codes for warnOnce(), which stays silent while the same code repeats. A step that succeeds sets
// kNone again, so a problem that comes back later is logged anew.
enum Problem { kNone = 0, kNoPath = 1, kEmptyPath = 2, kBadIndex = 3, kBadSpeed = 4, kNoBody = 5, kNoLane = 6 };

// Seconds of travel kept free ahead on top of the standing gap.
constexpr float kHeadway = 0.5f;
// How far before a junction a car stops when it may not go in (front to the edge).
constexpr float kStopShort = 0.5f;
// How far a car plans its way ahead.
constexpr float kPlanAhead = 80;
// Upper bound on the lanes in a route. It ends the planning loop where lanes are very short or
// junction pieces keep leading to more junction pieces.
constexpr std::size_t kMostPlanned = 24;

// Whether `p` (on the ground) lies within the box's footprint grown by `margin`.
bool inFootprint(const OrientedBox& box, Vector3 p, float margin) {
    // The offset is measured along the box's own side and length axes, so a turned box needs no
    // special case. With a half width of 1 and a margin of 1.3, a point up to 2.3 to the side is
    // inside.
    Vector3 d = p - box.center;
    d.y = 0;
    return std::fabs(Vector3::dot(d, box.axis(0))) <= box.halfExtents.x + margin &&
           std::fabs(Vector3::dot(d, box.axis(2))) <= box.halfExtents.z + margin;
}

// Yaw 0 looks along +z and 90 along +x, hence x comes first in atan2.
float yawTowards(const Vector3& heading) {
    return std::atan2(heading.x, heading.z) * kRad2Deg;
}

// The yaw `from` turned towards `to` by at most `maxDegrees`, the shorter way.
float turnYaw(float from, float to, float maxDegrees) {
    // The remainder lies within -180 to 180, which gives the shorter way: from 350 to 10 the
    // difference -340 becomes 20, so a limit of 5 answers 355. A limit that is zero, negative or
    // not finite means turning at once.
    float delta = std::remainder(to - from, 360.0f);
    if (maxDegrees <= 0 || !std::isfinite(maxDegrees) || std::fabs(delta) <= maxDegrees)
        return to;
    return from + (delta > 0 ? maxDegrees : -maxDegrees);
}

// Compares exact bits, so a cached angle is reused just for the very rotation it came from. A NaN
// with the same bits matches as well, where a float comparison would not.
bool sameBits(const Quaternion& a, const Quaternion& b) {
    return std::memcmp(&a, &b, sizeof(Quaternion)) == 0;
}

}  // namespace

void TrafficCar::describe(TypeBuilder<TrafficCar>& t) {
    t.field("path", &TrafficCar::path)
        .field("kind", &TrafficCar::kind)
        .field("currentWaypoint", &TrafficCar::currentWaypoint)
        .field("speed", &TrafficCar::speed)
        .field("turnSpeed", &TrafficCar::turnSpeed)
        .field("carTag", &TrafficCar::carTag)
        .field("busTag", &TrafficCar::busTag)
        .field("sensorName", &TrafficCar::sensorName)
        .field("sensorTag", &TrafficCar::sensorTag)
        .field("network", &TrafficCar::network)
        .field("lane", &TrafficCar::lane)
        .field("along", &TrafficCar::along)
        .field("acceleration", &TrafficCar::acceleration)
        .field("braking", &TrafficCar::braking)
        .field("gap", &TrafficCar::gap)
        .field("avoidTag", &TrafficCar::avoidTag)
        .field("rideHeight", &TrafficCar::rideHeight);
}

void TrafficCar::warnOnce(int code, const std::string& text) {
    if (warned_ == code)
        return;
    warned_ = code;
    logWarning("TrafficCar on " + gameObject().path() + ": " + text);
}

void TrafficCar::awake() {
    GameObject& car = gameObject();
    if (const std::string& tag = kind == TrafficKind::Bus ? busTag : carTag; !tag.empty())
        car.tag = tag;
    // A Rigidbody set up in the scene keeps its own isKinematic. That flag later decides between
    // moving the body directly and steering it by velocity.
    if (!car.getComponent<Rigidbody>())
        car.addComponent<Rigidbody>().isKinematic = true;
    auto* box = car.getComponent<BoxCollider>();
    if (!box)
        box = &car.addComponent<BoxCollider>();
    // A copy of the car (instantiate) already has its sensor.
    if (car.transform().find(sensorName))
        return;
    GameObject& sensor = Engine::current().createObject(sensorName, &car.transform());
    if (!sensorTag.empty())
        sensor.tag = sensorTag;
    sensor.layer = car.layer;
    auto& trigger = sensor.addComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.center = box->center;
    trigger.size = box->size;
}

// lane and along are kept, so the next placement puts the car back on the same stretch. A body
// driven by velocity would otherwise keep the last one it was given, so it is set to zero.
void TrafficCar::onDisable() {
    collidersOn();
    if (TrafficControl* control = control_.get())
        control->leave(*this);
    control_.reset();
    placed_ = false;
    if (auto* body = getComponent<Rigidbody>(); body && !body->isKinematic)
        body->velocity = Vector3::zero();
}

// The list holds just the colliders keepColliders() switched off, so one disabled by somebody else
// stays disabled. It is swapped out first, so switchedOff_ is already empty while they are enabled
// again.
void TrafficCar::collidersOn() {
    std::vector<Ref<Collider>> off;
    off.swap(switchedOff_);
    for (const Ref<Collider>& c : off)
        if (Collider* collider = c.get())
            collider->setEnabled(true);
}

void TrafficCar::keepColliders(bool kinematic) {
    // The nearest of the things it keeps clear of, along the ground.
    float nearest = -1;
    // nearest stays -1 when there is nothing to keep clear of, and then colliders that are off
    // come back on. The separate thresholds kFarOff and kFarOn decide the two directions.
    for (const OrientedBox& b : obstacles_) {
        const float d = groundDistance(b.center, position_);
        nearest = nearest < 0 ? d : std::min(nearest, d);
    }
    if (!switchedOff_.empty()) {
        if (!kinematic || nearest < 0 || nearest < kFarOn)
            collidersOn();
        return;
    }
    if (!kinematic || nearest < kFarOff)
        return;
    // Its own solid boxes, and the triggers of its sensor.
    for (BoxCollider* box : gameObject().getComponents<BoxCollider>())
        if (!box->isTrigger && box->enabled())
            switchedOff_.emplace_back(box);
    if (Transform* sensor = transform().find(sensorName))
        for (BoxCollider* box : sensor->gameObject().getComponents<BoxCollider>())
            if (box->isTrigger && box->enabled())
                switchedOff_.emplace_back(box);
    for (const Ref<Collider>& c : switchedOff_) c.get()->setEnabled(false);
    // The far cars take turns at the steps they drive in.
    lead_ = phase_;
}

// The component is looked up again only when the stored reference reads null.
Rigidbody* TrafficCar::liveBody() {
    Rigidbody* body = body_.get();
    if (!body) {
        body = getComponent<Rigidbody>();
        body_ = body;
    }
    return body;
}

// Turns the rotation into angles again only when its bits have changed since the last call.
float TrafficCar::currentYaw() {
    const Quaternion rotation = transform().rotation();
    if (!yawKnown_ || !sameBits(rotation, yawOf_)) {
        yawOf_ = rotation;
        yaw_ = rotation.eulerAngles().y;
        yawKnown_ = true;
    }
    return yaw_;
}

// facingYaw_ is more than a cache key: driveNetwork() compares it with the new yaw to see whether
// the body must turn. Call this just for a yaw the car is really given, or that test will skip a
// needed turn.
Quaternion TrafficCar::facing(float yaw) {
    if (!facingKnown_ || std::bit_cast<std::uint32_t>(yaw) != std::bit_cast<std::uint32_t>(facingYaw_)) {
        facingYaw_ = yaw;
        facing_ = Quaternion::euler(0, yaw, 0);
        facingKnown_ = true;
    }
    return facing_;
}

void TrafficCar::fixedUpdate() {
    Rigidbody* body = liveBody();
    if (!body || !body->isActiveAndEnabled())
        return warnOnce(kNoBody, "it has no live Rigidbody to drive");
    // The network goes first: path and currentWaypoint are not read while one is set.
    if (RoadNetwork* net = network.get())
        return driveNetwork(*body, *net);
    WaypointPath* p = path.get();
    if (!p)
        return warnOnce(kNoPath, "it has no path to follow");
    const int n = p->count();
    if (n == 0)
        return warnOnce(kEmptyPath, "its path " + p->gameObject().path() + " has no points");
    if (currentWaypoint < 0 || currentWaypoint >= n) {
        warnOnce(kBadIndex, "current waypoint " + std::to_string(currentWaypoint) + " is outside its path of " +
                                std::to_string(n) + " points; it goes on from point 0");
        currentWaypoint = 0;
    }
    if (!std::isfinite(speed) || speed < 0)
        return warnOnce(kBadSpeed, "speed must be a number of at least 0");

    const float dt = static_cast<float>(time().fixedDeltaTime);
    const Vector3 start = transform().position();
    // Traffic goes round for ever and keeps to the road it was placed on.
    const WaypointPath::Travel step =
        p->travel(start, transform().forward(), speed * dt, currentWaypoint, true, [n](std::int32_t& i) {
            // On a path of 4 points, point 3 is followed by point 0.
            i = (i + 1) % n;
            return true;
        });

    // turnSpeed is in degrees per second. At 90 and a step of 0.02 s the car turns by at most 1.8
    // degrees; at 0 or below, turnYaw() makes it face the heading at once.
    body->moveRotation(facing(turnYaw(currentYaw(), yawTowards(step.heading), turnSpeed * dt)));
    if (body->isKinematic) {
        body->movePosition(step.position);
    } else {
        // Let the physics move it, so it stops against whatever it meets.
        body->velocity = (step.position - start) / dt;
    }
    warned_ = kNone;
}

// ---- driving a road network ----

void TrafficCar::setPose(Vector3 position, Vector3 heading) {
    // The box is rebuilt only for a new pose. Whoever changes the box sizes must clear boxKnown_
    // first, as place() does, or the old box stays in use.
    if (boxKnown_ && position == position_ && heading == heading_)
        return;
    position_ = position;
    heading_ = heading;
    box_ = boxAt(position, heading);
    boxKnown_ = true;
}

OrientedBox TrafficCar::boxAt(Vector3 position, Vector3 heading) const {
    OrientedBox b;
    b.rotation = Quaternion::euler(0, yawTowards(heading), 0);
    b.center = position + b.rotation * boxCentre_;
    b.halfExtents = {halfWidth_, halfHeight_, halfLength_};
    return b;
}

bool TrafficCar::place(RoadNetwork& net) {
    const Vector3 at = transform().position();
    // A usable lane set beforehand, by the spawner or in the scene, is kept along with its
    // distance. Otherwise both come from where the car stands and which way it faces.
    if (lane < 0 || lane >= net.laneCount() || net.line(lane).empty()) {
        auto found = net.nearestLane(at, transform().forward());
        if (!found) {
            warnOnce(kNoLane, "it stands on no lane of its road network");
            return false;
        }
        lane = found->lane;
        along = found->on.distance;
    }
    const Polyline& line = net.line(lane);
    along = std::clamp(std::isfinite(along) ? along : 0.0f, 0.0f, line.length());
    // Sizes are read here and not again until the next placement, so a later change of scale or
    // collider isn't noticed before then. Without a BoxCollider the earlier values stay.
    if (auto* box = getComponent<BoxCollider>()) {
        const Vector3 scale = transform().lossyScale();
        halfWidth_ = std::fabs(box->size.x * scale.x) / 2;
        halfHeight_ = std::fabs(box->size.y * scale.y) / 2;
        halfLength_ = std::fabs(box->size.z * scale.z) / 2;
        boxCentre_ = {box->center.x * scale.x, box->center.y * scale.y, box->center.z * scale.z};
    }
    const Polyline::Place p = line.at(along);
    boxKnown_ = false;
    moved_ = false;
    // A negative rideHeight means the height is taken from where the car stands: at y 0.5 over a
    // lane at 0.2 it rides 0.3 above it. A car below the lane is lifted onto it.
    heightAbove_ = rideHeight >= 0 ? rideHeight : std::max(0.0f, at.y - p.position.y);
    setPose(p.position, p.direction);
    // Each car draws its turns from a sequence of its own, seeded by the engine's seed and
    // where it starts, so that the run repeats and no one else's draws change.
    std::uint64_t seed = Engine::current().config().seed ^ 0x9e3779b97f4a7c15ull;
    seed = seed * 1000003u + static_cast<std::uint64_t>(lane);
    seed = seed * 1000003u + std::bit_cast<std::uint32_t>(along);
    random_.seed(seed);
    // From here on route_.front() is kept equal to lane: plan() adds at the back, advance() drops
    // the front, and turnBack() starts the route anew.
    route_.assign(1, lane);
    planned_ = 0;
    held_.clear();
    passed_.clear();
    bound_ = -1;
    speedNow_ = 0;
    TrafficControl& control = TrafficControl::of(net);
    control_ = &control;
    control.join(*this);
    // Taken from the number of cars at the time of joining, so that cars joining one after another
    // get different phases and don't all drive in the same far step.
    phase_ = static_cast<int>(control.cars().size() % kFarEvery);
    control.stand(*this, position_);
    // A car that starts inside a junction already has its path.
    if (net.lanes[static_cast<std::size_t>(lane)].junction >= 0)
        control.hold(*this, lane);
    plan(net);
    placed_ = true;
    warned_ = kNone;
    // It stands where its lane puts it from the start.
    transform().setPosition(position_ + Vector3{0, heightAbove_, 0});
    transform().setRotation(facing(yawTowards(heading_)));
    return true;
}

void TrafficCar::plan(RoadNetwork& net) {
    // planned_ and along are both measured from the start of the current lane. With planned_ at
    // 150 the route is long enough while along is below 70, provided that it ends on a road lane.
    if (planned_ > along + kPlanAhead && route_.size() > 1 && net.lanes[static_cast<std::size_t>(route_.back())].junction < 0)
        return;
    // Becomes the distance from the car to the end of the route: 30 m along a lane of 100 m gives
    // 70, so another lane is added. inJunction counts the junction pieces in a row at the route's
    // end.
    float ahead = -along;
    int inJunction = 0;
    for (std::int32_t l : route_) {
        ahead += net.line(l).length();
        inJunction = net.lanes[static_cast<std::size_t>(l)].junction >= 0 ? inJunction + 1 : 0;
    }
    // Far enough ahead, and never to a stop inside a junction: the way through one is
    // asked for as a whole.
    while ((ahead < kPlanAhead || inJunction > 0) && route_.size() < kMostPlanned) {
        const auto& next = net.lanes[static_cast<std::size_t>(route_.back())].next;
        ways_.clear();
        for (std::int32_t n : next)
            if (n >= 0 && n < net.laneCount() && !net.line(n).empty())
                ways_.push_back(n);
        std::vector<std::int32_t>& ways = ways_;
        if (ways.empty())
            break;
        // Round a ring a few pieces at most: after that it takes a way off when there is one.
        if (inJunction >= 6) {
            auto isRoad = [&](std::int32_t l) { return net.lanes[static_cast<std::size_t>(l)].junction < 0; };
            // Moves to the front the ways that are a road or lead straight to one. The rest are
            // dropped only if there is at least one such way, so ways can't become empty here.
            const auto off = std::partition(ways.begin(), ways.end(), [&](std::int32_t n) {
                const auto& after = net.lanes[static_cast<std::size_t>(n)].next;
                return isRoad(n) || std::any_of(after.begin(), after.end(), isRoad);
            });
            if (off != ways.begin())
                ways.erase(off, ways.end());
        }
        const std::int32_t pick = ways[static_cast<std::size_t>(random_.range(0, static_cast<int>(ways.size())))];
        route_.push_back(pick);
        ahead += net.line(pick).length();
        inJunction = net.lanes[static_cast<std::size_t>(pick)].junction >= 0 ? inJunction + 1 : 0;
    }
    planned_ = ahead + along;  // the planned way's end, in metres from the start of the lane it is on
}

// Answers how far the car's centre may move, starting from look and lowered by each limit, and
// leaves the reason for the tightest one in wait_. On a tie the earlier reason stays. The result
// can be negative when something is already too close; driveNetwork() raises it to 0.
float TrafficCar::freeAhead(RoadNetwork& net, TrafficControl& control, float look) {
    float best = look;
    wait_ = TrafficWait::None;
    auto limit = [&](float space, TrafficWait why) {
        if (space < best) {
            best = space;
            wait_ = why;
        }
    };
    const float keep = gap + speedNow_ * kHeadway;
    // Other cars on the lanes ahead, and on lanes parting from the same place while they
    // are still beside this one's line.
    auto carsAhead = [&](std::int32_t l, float offset, bool first) {
        for (TrafficCar* other : control.carsOn(l)) {
            if (other == this || (first && other->along <= along))
                continue;
            // Centre distance less both half lengths and the space to keep. For this car at 20 and
            // the other at 40, half lengths of 2, a gap of 2 and 10 m/s, that is 20 - 2 - 2 - 7 =
            // 9 m.
            limit(offset + other->along - other->halfLength_ - halfLength_ - keep, TrafficWait::CarAhead);
        }
        const Polyline& line = net.line(l);
        for (std::int32_t s : control.siblings(l))
            for (TrafficCar* other : control.carsOn(s)) {
                if (other == this || (first && other->along <= along) || other->along > line.length())
                    continue;
                // The other car is compared with the point of this lane at the same distance from
                // the fork. With half widths of 1 and 0.9 it counts while the two are less than
                // 2.3 m apart; beyond that the lanes have parted enough.
                if (groundDistance(line.at(other->along).position, other->position_) < halfWidth_ + other->halfWidth_ + 0.4f)
                    limit(offset + other->along - other->halfLength_ - halfLength_ - keep, TrafficWait::CarAhead);
            }
    };
    float offset = -along;  // from this car's centre to the start of route_[i]
    // At 10 m/s and a braking of 5 this is 10 m of braking plus 5 m of headway. The lower bound on
    // braking keeps the division finite.
    const float brakingDistance = speedNow_ * speedNow_ / (2 * std::max(braking, 0.1f)) + speedNow_ * kHeadway;
    for (std::size_t i = 0; i < route_.size() && offset < best + halfLength_; ++i) {
        const std::int32_t l = route_[i];
        const RoadLane& data = net.lanes[static_cast<std::size_t>(l)];
        if (i > 0 && data.junction >= 0 && std::find(held_.begin(), held_.end(), l) == held_.end()) {
            // The way through the junction, asked for as a whole when the car comes near.
            const float stopAt = offset - halfLength_ - kStopShort;
            // k ends at the first lane after the junction, so paths covers the whole way through
            // it. The span points into route_, which must not change while reserve() uses it. An
            // exit of -1 means the route ends before leaving the junction.
            std::size_t k = i;
            while (k < route_.size() && net.lanes[static_cast<std::size_t>(route_[k])].junction >= 0) ++k;
            const std::span<const std::int32_t> paths(route_.data() + i, k - i);
            const std::int32_t exit = k < route_.size() ? route_[k] : -1;
            // The test of distance comes first, so a car far away doesn't ask for the junction and
            // claim it early. After a refusal the lanes beyond are not looked at, since the car
            // has to stop before them.
            if (stopAt > brakingDistance + 10 || !control.reserve(*this, paths, exit)) {
                limit(stopAt, TrafficWait::GiveWay);
                break;
            }
        }
        carsAhead(l, offset, i == 0);
        offset += net.line(l).length();
        // Tells a real end of the road from a route that merely stops at the planned length: only
        // a lane with no successors counts.
        if (i + 1 == route_.size() && data.next.empty())
            limit(offset, TrafficWait::DeadEnd);
    }

    // Whatever it must not touch, where it stands across the way ahead.
    const std::span<const OrientedBox> boxes = obstacles_;
    if (!boxes.empty()) {
        const float reach = std::min(best, 30.0f) + halfLength_;
        for (const OrientedBox& b : boxes) {
            if (groundDistance(b.center, position_) > reach + b.halfExtents.magnitude() + halfLength_)
                continue;
            // Probes the way in steps of one metre, so the first hit is the nearest found. A hit
            // at 12 m with a half length of 2 and a gap of 2 leaves 8 m. The footprint is widened
            // by half the car's width, as just its centre line is probed.
            for (float s = 0; s <= reach; s += 1.0f) {
                if (inFootprint(b, placeAhead(net, s).position, halfWidth_ + 0.3f)) {
                    limit(s - halfLength_ - gap, TrafficWait::Obstacle);
                    break;
                }
            }
        }
    }
    return best;
}

// Follows the route across lane ends without moving the car: 95 m along a lane of 100 m, a
// distance of 10 answers the point 5 m into the next lane.
Polyline::Place TrafficCar::placeAhead(RoadNetwork& net, float distance) const {
    float at = along + distance;
    for (std::size_t i = 0; i < route_.size(); ++i) {
        const Polyline& line = net.line(route_[i]);
        if (at <= line.length() || i + 1 == route_.size())
            return line.at(at);
        at -= line.length();
    }
    return {position_, heading_, 0};
}

void TrafficCar::advance(RoadNetwork& net, TrafficControl& control, float step) {
    along += step;
    odometer_ += step;
    while (route_.size() > 1) {
        const float length = net.line(lane).length();
        if (along <= length)
            break;
        // What is left over carries into the next lane: 100.3 on a lane of 100 m becomes 0.3.
        // planned_ shrinks by the same length because it is measured from the lane's start too.
        along -= length;
        planned_ -= length;
        // Stores the odometer reading at which the centre crossed the lane's end. If that was 500
        // and the half length is 2, the path is given up once the odometer passes 502.5.
        if (net.lanes[static_cast<std::size_t>(lane)].junction >= 0)
            passed_.emplace_back(lane, odometer_ - along);
        const std::int32_t from = lane;
        route_.erase(route_.begin());
        lane = route_.front();
        control.moved(*this, from, lane);
        // Refills the route before the loop looks at its size again, so a long step can cross
        // several lanes.
        plan(net);
    }
    along = std::min(along, net.line(lane).length());
    // Junction paths are given up once the car's tail is off them.
    for (std::size_t i = 0; i < passed_.size();) {
        if (odometer_ - passed_[i].second > halfLength_ + kStopShort) {
            control.release(*this, passed_[i].first);
            passed_.erase(passed_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    const Polyline::Place p = net.line(lane).at(along);
    setPose(p.position, p.direction);
}

// Puts a car at a dead end onto a road lane that starts within 12 m and leads back, its direction
// at least 120 degrees from the car's. The first such lane by index decides: if it is occupied the
// answer is false and no other is tried. driveNetwork() asks again on later steps while the car
// still waits there.
bool TrafficCar::turnBack(RoadNetwork& net, TrafficControl& control) {
    for (std::int32_t m = 0; m < net.laneCount(); ++m) {
        const Polyline& line = net.line(m);
        if (m == lane || line.empty() || net.lanes[static_cast<std::size_t>(m)].junction >= 0 ||
            groundDistance(line.points().front(), position_) > 12 || Vector3::dot(line.at(0).direction, heading_) > -0.5f)
            continue;
        bool clear = true;
        for (TrafficCar* other : control.carsOn(m)) clear = clear && other->along - other->halfLength_ > 2 * halfLength_ + gap;
        const Polyline::Place p = line.at(halfLength_ + kStopShort);
        if (!clear || blockedAt(control, p.position, p.direction))
            return false;
        // The control is told while lane still holds the old index, since moved() takes both.
        control.releaseAll(*this);
        control.moved(*this, lane, m);
        lane = m;
        along = halfLength_ + kStopShort;
        route_.assign(1, m);
        planned_ = 0;
        setPose(p.position, p.direction);
        plan(net);
        return true;
    }
    return false;
}

// Says whether the pose would press the car deeper into another car or an obstacle than it is now.
// An overlap going from 0.3 to 0.2 deep doesn't block, so cars that already touch can drive apart.
// Circles around the boxes rule out distant ones first, and the car's own box is built just once,
// when first needed.
bool TrafficCar::blockedAt(TrafficControl& control, Vector3 position, Vector3 heading) const {
    const float reach = std::hypot(halfLength_, halfWidth_);
    std::optional<OrientedBox> then;
    auto worse = [&](const OrientedBox& other) {
        if (groundDistance(other.center, position) > reach + std::hypot(other.halfExtents.x, other.halfExtents.z))
            return false;
        if (!then)
            then = boxAt(position, heading);
        auto after = testBoxes(*then, other);
        if (!after || after->depth <= 0)
            return false;
        auto before = testBoxes(box_, other);
        return !before || before->depth < after->depth;
    };
    bool blocked = false;
    control.near(position, [&](TrafficCar& other) {
        if (!blocked && &other != this && other.placed_)
            blocked = worse(other.box_);
    });
    for (const OrientedBox& b : obstacles_) blocked = blocked || worse(b);
    return blocked;
}

void TrafficCar::driveNetwork(Rigidbody& body, RoadNetwork& net) {
    if (!placed_ && !place(net))
        return;
    TrafficControl* control = control_.get();
    // If the control is gone or the lane index no longer fits the network, the car is placed
    // afresh on its next step.
    if (!control || lane < 0 || lane >= net.laneCount()) {
        placed_ = false;
        return;
    }
    if (!std::isfinite(speed) || speed < 0)
        return warnOnce(kBadSpeed, "speed must be a number of at least 0");
    float dt = static_cast<float>(time().fixedDeltaTime);
    if (dt <= 0)
        return;
    // Far from the bus (and so kinematic) it drives in one step of every few, that many at once.
    ++idle_;
    if (farOff() && body.isKinematic) {
        // lead_ shortens just the first wait. If kFarEvery were 4 and the phase 1, the car would
        // drive on its third step and on every fourth after that. The time of the skipped steps is
        // made up by multiplying dt.
        if (idle_ < kFarEvery - lead_)
            return;
        dt *= static_cast<float>(idle_);
    }
    idle_ = 0;
    lead_ = 0;
    if (!body.isKinematic) {
        // Where the physics let it go is where it is.
        const Vector3 at = transform().position();
        // Otherwise along would run ahead of a body that a collision has held back.
        along = net.line(lane).project(at, along, 10).distance;
        const Polyline::Place p = net.line(lane).at(along);
        setPose(p.position, p.direction);
    }

    plan(net);
    // Valid for the rest of this step: freeAhead(), blockedAt() and keepColliders() read it, and
    // it is cleared after them.
    obstacles_ = control->obstacles(avoidTag, round_);
    const float b = std::max(braking, 0.1f);
    // The look ahead must exceed the stopping distance, or the car would see things too late to
    // brake. At 20 m/s and a braking of 5 it is 40 + 10 + 15 = 65 m.
    const float look = std::max(25.0f, speedNow_ * speedNow_ / (2 * b) + speedNow_ * kHeadway + 15);
    const float free = freeAhead(net, *control, look);
    const float limit = std::min(speed, net.lanes[static_cast<std::size_t>(lane)].speed);
    // The most speed from which it still stops (with its headway) within the free way.
    const float room = std::max(0.0f, free);
    // Solves v * v / (2 * b) + v * kHeadway = room for v. With b at 5 and 15 m of room the root is
    // 2.5, which gives 10 m/s: 10 m to brake and 5 m of headway.
    const float stoppable = b * (-kHeadway + std::sqrt(kHeadway * kHeadway + 2 * room / b));
    // Only speeding up is bounded by acceleration. A lower lane limit or a shorter free way takes
    // effect within the step.
    float v = std::min({speedNow_ + std::max(acceleration, 0.0f) * dt, limit, stoppable});
    v = std::max(0.0f, v);
    float step = std::min(v * dt, room);
    if (step > 0) {
        const Polyline::Place next = placeAhead(net, step);
        if (blockedAt(*control, next.position, next.direction)) {
            step = 0;
            wait_ = TrafficWait::Blocked;
        }
    }
    if (step > 0)
        advance(net, *control, step);
    // The speed really driven, so a blocked car starts again from 0. dt includes any skipped
    // steps, which keeps this in metres per second.
    speedNow_ = step / dt;
    if (wait_ == TrafficWait::DeadEnd && route_.size() == 1 && along >= net.line(lane).length() - 0.05f)
        turnBack(net, *control);
    control->stand(*this, position_);
    // Must come before obstacles_ is cleared, as an empty list would switch the colliders back on.
    keepColliders(body.isKinematic);
    obstacles_ = {};

    const Vector3 target = position_ + Vector3{0, heightAbove_, 0};
    if (body.isKinematic) {
        // A standing car stays where it was put; one that moves is placed anew.
        if (step > 0 || !stoodPut_) {
            // Turned only when its heading changes (on a straight it keeps its rotation).
            const float yaw = yawTowards(heading_);
            // moved_ is false after a placement or a physics-driven step, so the rotation is then
            // sent even if the yaw is unchanged.
            if (!moved_ || !facingKnown_ || std::bit_cast<std::uint32_t>(yaw) != std::bit_cast<std::uint32_t>(facingYaw_))
                body.moveRotation(facing(yaw));
            body.movePosition(target);
            moved_ = true;
        }
        stoodPut_ = step == 0;
    } else {
        stoodPut_ = false;
        moved_ = false;
        body.moveRotation(facing(yawTowards(heading_)));
        const Vector3 from = transform().position();
        // Aims from where the body really is, so any drift sideways is corrected within one step.
        // The vertical speed is left to the physics.
        body.velocity = Vector3{target.x - from.x, 0, target.z - from.z} / dt + Vector3{0, body.velocity.y, 0};
    }
    warned_ = kNone;
}

void TrafficSpawner::describe(TypeBuilder<TrafficSpawner>& t) {
    t.field("cars", &TrafficSpawner::cars)
        .field("savedKey", &TrafficSpawner::savedKey)
        .field("savedValue", &TrafficSpawner::savedValue)
        .field("network", &TrafficSpawner::network);
}

void TrafficSpawner::start() {
    // A key whose stored value differs leaves the cars inactive and spawned_ unset. An empty key
    // skips the test.
    if (!savedKey.empty() && store().getInt(savedKey) != savedValue)
        return;
    if (RoadNetwork* net = network.get()) {
        // Every road lane end to end; the cars stand at even spaces along them all.
        std::vector<TrafficCar*> drivers;
        // Cars without a driver on this network are left out of the spacing, but are still
        // activated below.
        for (const Ref<GameObject>& g : cars)
            if (GameObject* car = g.get())
                if (auto* driver = car->getComponent<TrafficCar>(); driver && driver->network.get() == net)
                    drivers.push_back(driver);
        std::vector<std::int32_t> roads;
        float total = 0;
        // Lanes shorter than 12 m are skipped, as 6 m are kept clear at both ends.
        for (std::int32_t l = 0; l < net->laneCount(); ++l)
            if (net->lanes[static_cast<std::size_t>(l)].junction < 0 && net->line(l).length() >= 12) {
                roads.push_back(l);
                total += net->line(l).length() - 12;
            }
        if (roads.empty() && !drivers.empty())
            logWarning("TrafficSpawner on " + gameObject().path() + ": its road network has no road lane to place cars on");
        std::size_t at = 0;
        float before = 0;  // of the usable length, on the lanes before roads[at]
        for (std::size_t k = 0; k < drivers.size() && !roads.empty(); ++k) {
            // Each car stands in the middle of an equal share. Roads of 112 and 62 m have 150 m of
            // usable length, so three cars fall at 25, 75 and 125; the third goes 25 m into the
            // second road's usable part, at along 31.
            const float d = total * (static_cast<float>(k) + 0.5f) / static_cast<float>(drivers.size());
            // d grows with k, so at and before just move forward and the roads are walked once.
            while (at + 1 < roads.size() && d > before + net->line(roads[at]).length() - 12) {
                before += net->line(roads[at]).length() - 12;
                ++at;
            }
            // Six metres clear of either end, out of the junctions.
            drivers[k]->lane = roads[at];
            drivers[k]->along = 6 + std::clamp(d - before, 0.0f, net->line(roads[at]).length() - 12);
            const Polyline::Place p = net->line(roads[at]).at(drivers[k]->along);
            Transform& t = drivers[k]->transform();
            // With a negative rideHeight the car's own y counts as its height above the lane.
            // place() later works out the same height from the position set here.
            const float height = drivers[k]->rideHeight >= 0 ? drivers[k]->rideHeight : std::max(0.0f, t.position().y);
            t.setPosition(p.position + Vector3{0, height, 0});
            t.setRotation(Quaternion::euler(0, std::atan2(p.direction.x, p.direction.z) * kRad2Deg, 0));
        }
    }
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (GameObject* car = cars[i].get())
            car->setActive(true);
        else
            logWarning("TrafficSpawner on " + gameObject().path() + ": cars[" + std::to_string(i) + "] is not set");
    }
    spawned_ = true;
}

}  // namespace engine
