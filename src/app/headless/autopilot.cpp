/*
 * Drives the player's bus along the level route, frame by frame, until the route is done, the
 * level takes the bus or the time runs out. The functions in pilot are plain arithmetic for
 * speeds, pedals and steering. Autopilot::drive feeds them: in each frame it finds the bus, checks
 * that the level leaves it free, projects it onto the route, lowers a target speed for bends,
 * stop, lane and obstacles, holds the inputs and calls the frame callback. Progress and the next
 * stop are members, so a later drive on the same route carries on from them.
 */
#include "app/headless/autopilot.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/components/collider.h"
#include "platform/components/rigidbody.h"
#include "platform/roads/level_route.h"
#include "platform/roads/road_network.h"
#include "platform/vehicle/mobile_controls.h"
#include "platform/vehicle/vehicle_controller.h"

#include "app/headless/numbers.h"
#include "app/headless/targets.h"

namespace app::headless {

using engine::Vector3;

// ---------------------------------------------------------------- the pure parts

namespace pilot {

// Solves v² = target² + 2 · decel · gap for the highest speed from which steady braking still
// reaches the target in time. Stopping within 16 m at 2 m/s² allows sqrt(64) = 8 m/s.
float brakingSpeed(float gap, float target, float decel) {
    target = std::max(0.0f, target);
    // Written as negations so that a NaN also ends here and never reaches the square root.
    if (!(gap > 0) || !(decel > 0))
        return target;
    return std::sqrt(target * target + 2 * decel * gap);
}

// Sideways acceleration is v² · curvature, so the speed is sqrt(lateral / curvature). A bend of 50
// m radius (0.02) with 2 m/s² allows 10 m/s. The sign of the bend does not matter.
float cornerSpeed(float curvature, float lateral, float cap) {
    const float k = std::fabs(curvature);
    // A nearly straight line would divide by almost zero, so it simply gets the cap.
    if (k < 1e-6f)
        return cap;
    return std::min(cap, std::sqrt(std::max(0.0f, lateral) / k));
}

// Averages the bend over a window of 2 · half metres around d. With half at 3, a turn of 9 degrees
// is 0.157 rad over 6 m, about 0.026 per metre or a radius of 38 m.
float curvatureAt(const engine::Polyline& line, float d, float half) {
    if (line.empty() || !(half > 0))
        return 0;
    return line.turn(d - half, d + half) * engine::kDeg2Rad / (2 * half);
}

// Samples the curvature once per step, so that planning a frame's speed needs no geometry. A line
// of 10 m with a step of 2 gives 6 samples, at 0, 2, 4, 6, 8 and 10 m. An empty line leaves none.
BendProfile::BendProfile(const engine::Polyline& line, float step, float half) : step_(step), length_(line.length()) {
    if (!(step > 0) || line.empty())
        return;
    const auto n = static_cast<std::size_t>(length_ / step) + 1;
    curvature_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) curvature_.push_back(curvatureAt(line, static_cast<float>(i) * step, half));
}

// Takes the lowest of the cruise speed, the speed each bend ahead allows from here, and the speed
// the stop allows. A negative stopGap means that no stop is planned for.
float plannedSpeed(const BendProfile& bends, float progress, float stopGap, const SpeedLimits& limits) {
    float v = std::max(0.0f, limits.cruise);
    // Every bend ahead, slowed for early enough; its speed holds from where it starts.
    const float end = std::min(bends.length(), progress + limits.ahead);
    // Rounds up to the first sample not behind the bus, so the gaps below never start out
    // negative: at 7 m with a step of 2 it is sample 4, at 8 m.
    const auto first = static_cast<std::size_t>(std::max(0.0f, std::ceil(progress / bends.step())));
    for (std::size_t i = first; i < bends.samples() && static_cast<float>(i) * bends.step() <= end; ++i) {
        const float bend = cornerSpeed(bends.curvature(i), limits.lateral, limits.cruise);
        v = std::min(v, brakingSpeed(static_cast<float>(i) * bends.step() - progress, bend, limits.decel));
    }
    if (stopGap >= 0) {
        // The last metres at a crawl, so that the bus stands where it should.
        v = stopGap > 0.3f ? std::min(v, std::max(brakingSpeed(stopGap, 0, limits.decel), limits.creep)) : 0.0f;
    }
    return v;
}

// Turns a speed error into pedals. At 9 m/s with a target of 10 the throttle is 0.2 + 0.5 = 0.7;
// at 12 m/s with a braking power of 5 the brake is 2.5 · 2 / 5 = 1. Between the two thresholds
// neither pedal is pressed, which keeps the bus from flicking between throttle and brake around
// its target.
Pedals pedalsFor(float speed, float target, float brakeDecel) {
    Pedals p;
    constexpr float kCrawl = 0.3f;  // m/s
    // The foot brake slows the bus and the handbrake then holds it: the key table gives the foot
    // brake as reverse once the bus has stopped.
    if (target <= 0.05f) {
        if (speed > kCrawl)
            p.brake = 1;
        else
            p.handbrake = 1;
        return p;
    }
    const float error = target - speed;
    if (error >= -0.3f) {
        // What holds the speed on the flat, and a pull in proportion to the shortfall.
        p.throttle = std::clamp(0.2f + 0.5f * error, 0.0f, 1.0f);
    } else if (error < -0.7f) {
        // About the braking that takes off the excess in two fifths of a second.
        p.brake = std::clamp(-2.5f * error / std::max(0.5f, brakeDecel), 0.05f, 1.0f);
    }
    return p;
}

// Pure pursuit: steers the rear axle onto the circle that passes through the aim point. Works on
// the ground plane only, and returns the wheel as a share of full lock from -1 (left) to 1
// (right). An aim on top of the axle or a forward vector without ground length gives 0.
float pursuitSteer(Vector3 rear, Vector3 forward, Vector3 aim, float wheelbase, float maxSteerDegrees) {
    Vector3 to{aim.x - rear.x, 0, aim.z - rear.z};
    Vector3 f{forward.x, 0, forward.z};
    const float distance = to.magnitude();
    const float fl = f.magnitude();
    if (distance < 1e-3f || fl < 1e-6f || !(maxSteerDegrees > 0))
        return 0;
    f = f / fl;
    // Positive to the right: heading 0 is +z, 90 is +x.
    const float sinAlpha = (f.z * to.x - f.x * to.z) / distance;
    const float cosAlpha = (f.x * to.x + f.z * to.z) / distance;
    float angle;
    // The arc formula would fade to straight ahead as the aim nears dead astern, since the sine
    // goes to 0 there.
    if (cosAlpha < 0) {
        // The aim is behind: full lock towards it.
        angle = sinAlpha >= 0 ? maxSteerDegrees : -maxSteerDegrees;
    } else {
        // With a wheelbase of 6 m, an aim 10 m off and a sine of 0.1 this is atan(0.12), about 6.8
        // degrees.
        angle = std::atan(2 * wheelbase * sinAlpha / distance) * engine::kRad2Deg;
    }
    return std::clamp(angle / maxSteerDegrees, -1.0f, 1.0f);
}

// Looks farther ahead the faster the bus goes, for steadier steering: 7 m at 10 m/s, never under
// 3.5 m (up to 3 m/s) nor over 15 m (from 26 m/s).
float aimDistance(float speed) {
    return std::clamp(2.0f + 0.5f * std::fabs(speed), 3.5f, 15.0f);
}

}  // namespace pilot

// ---------------------------------------------------------------- the driver

namespace {

// Colliders farther than this from the bus are not looked at for its lane (gathered once a
// second: nothing on the road comes 40 m nearer in that time).
constexpr float kObstacleRadius = 90;
// Metres kept between the bus's front and a thing standing in its lane.
constexpr float kStandOff = 3;

std::string place(Vector3 p) {
    return fmt::format("({} {} {})", numberText(p.x), numberText(p.y), numberText(p.z));
}

}  // namespace

// drive calls both callbacks without testing them, and an empty std::function throws when called,
// so both must be set.
Autopilot::Autopilot(engine::Engine& engine, double framesPerSecond, std::function<void()> frame,
                     std::function<void(const std::string&)> trace)
    : engine_(engine), framesPerSecond_(framesPerSecond), frame_(std::move(frame)), trace_(std::move(trace)) {}

// Objects below the bus in the hierarchy count as the bus, or its own parts would look like
// obstacles in its lane.
bool Autopilot::isBusSide(const engine::Collider& c, const engine::GameObject& bus) const {
    const engine::GameObject& g = c.gameObject();
    return &g == &bus || g.transform().isChildOf(bus.transform());
}

// Returns nothing when no object carries the tag. A bus without a controller, body or collider
// still comes back, with that pointer null, and the callers decide what that means. The components
// are fetched anew on each call, so only the object itself is remembered between frames.
std::optional<Autopilot::Bus> Autopilot::findBus() {
    // The bus of the last frame while it is still the player's; else a search.
    engine::GameObject* g = bus_.get();
    if (!g || !g->activeInHierarchy() || !g->compareTag("Player")) {
        g = engine_.findWithTag("Player");
        bus_ = engine::Ref<engine::GameObject>(g);
    }
    if (!g)
        return std::nullopt;
    Bus b;
    b.object = g;
    b.controller = g->getComponent<engine::VehicleController>();
    if (!b.controller)
        b.controller = g->getComponentInChildren<engine::VehicleController>();
    b.body = g->getComponent<engine::Rigidbody>();
    b.collider = g->getComponent<engine::Collider>();
    if (!b.collider)
        b.collider = g->getComponentInChildren<engine::Collider>();
    return b;
}

const engine::LevelRoute* Autopilot::findRoute() const {
    return engine_.findObjectOfType<engine::LevelRoute>();
}

// Answers with the reason why the bus cannot be driven now, or an empty string when it can. The
// text goes into the trace and the result. It reads through bus.controller, which must not be
// null.
std::string Autopilot::levelHasTheBus(const Bus& bus) {
    // While no on-screen controls are found, the search is repeated only about once a second; once
    // found they are kept. Without them the last check is left out.
    if (!controls_ && framesToControls_-- <= 0) {
        controls_ = engine::Ref<engine::MobileControls>(engine_.findObjectOfType<engine::MobileControls>());
        framesToControls_ = std::max(1LL, std::llround(framesPerSecond_));
    }
    if (engine_.time().timeScale <= 0)
        return "the game stands still (time scale 0)";
    if (!bus.body)
        return "the bus has no body to drive";
    if (bus.body->isKinematic)
        return "the level holds the bus (its body is kinematic)";
    if (bus.body->freezesPosition())
        return "the level holds the bus (its body is frozen)";
    if (!bus.controller->isActiveAndEnabled())
        return "the bus's vehicle controller is off";
    if (!bus.controller->canControl)
        return "the driving controls are off";
    // The on-screen controls put away (their pedal out of the player's reach).
    if (engine::MobileControls* controls = controls_.get()) {
        const engine::GameObject* gas = controls->gas.get();
        if (!controls->isActiveAndEnabled() || !controls->gameObject().activeInHierarchy() || (gas && !gas->activeInHierarchy()))
            return "the driving controls are hidden";
    }
    return {};
}

// Starts the bookkeeping for a route, but returns early when the same route is already being
// driven. The scene load count is compared as well, so a reload starts afresh.
void Autopilot::takeUp(const engine::LevelRoute& route, const Bus& bus) {
    if (route_.get() == &route && routeLoads_ == engine_.sceneLoads())
        return;
    route_ = engine::Ref<engine::LevelRoute>(const_cast<engine::LevelRoute*>(&route));
    routeLoads_ = engine_.sceneLoads();
    drivenSeconds_ = 0;
    nextStop_ = 0;
    // From where the bus stands: the nearest point of the whole route.
    progress_ = route.line().project(bus.object->transform().position()).distance;
    while (nextStop_ < route.stops.size() && route.stops[nextStop_].at < progress_ - kStopTolerance) ++nextStop_;
    // Zero counters make the first driven frame gather obstacles and look up the lane at once.
    framesToGather_ = 0;
    framesToLimit_ = 0;
    limit_ = 0;
}

// Brings progress_ and the bus's measures up to date. It reads route_, so takeUp must have run
// before it.
void Autopilot::track(const Bus& bus) {
    const engine::Polyline& line = route_->line();
    const Vector3 p = bus.object->transform().position();
    // Searches only 30 m either side of the last progress, so that where the route passes close to
    // itself the bus is not placed on the wrong stretch.
    auto near = line.project(p, progress_, 30);
    if (near.gap > 6) {
        // Moved by the level (handed back past a check post): wherever it now stands
        // on the route, but never back along it.
        auto whole = line.project(p);
        // The whole-route match has to be nearer to the bus than the local one and at most 5 m
        // back.
        if (whole.gap < near.gap && whole.distance >= progress_ - 5)
            near = whole;
    }
    progress_ = near.distance;
    // Takes the box as upright, with x across and z along the bus. Without a collider the last
    // measures stay.
    if (bus.collider) {
        const engine::OrientedBox box = bus.collider->worldBox();
        halfWidth_ = box.halfExtents.x;
        halfLength_ = box.halfExtents.z;
        bottom_ = box.center.y - box.halfExtents.y;
        top_ = box.center.y + box.halfExtents.y;
    }
}

// Fills obstacles_ with the colliders worth a close look in the coming second. colliders_ holds
// every collider of the scene with its last box, and this pass filters them by state, height and
// distance.
void Autopilot::gatherObstacles(const Bus& bus) {
    obstacles_.clear();
    // The walk of the whole hierarchy only when what sits where has changed; switching an
    // object on or off does not count as that, so inactive ones are kept too.
    if (collidersArrangement_ != engine_.arrangement() || colliders_.empty()) {
        collidersArrangement_ = engine_.arrangement();
        colliders_.clear();
        engine_.forEachObject([&](engine::GameObject& g) {
            for (engine::Collider* c : g.getComponents<engine::Collider>()) {
                Known k;
                k.collider = engine::Ref<engine::Collider>(c);
                // Null for a collider that is not a box; with no centre and size to compare, its
                // world box is then worked out again on each pass.
                k.shape = dynamic_cast<const engine::BoxCollider*>(c);
                colliders_.push_back(k);
            }
            return true;
        });
    }
    const Vector3 at = bus.object->transform().position();
    for (Known& k : colliders_) {
        engine::Collider* c = k.collider.get();
        if (!c || c->isTrigger || !c->isActiveAndEnabled() || !c->gameObject().activeInHierarchy() || isBusSide(*c, *bus.object))
            continue;
        // A remembered box holds good while the transform's version and the shape's centre and
        // size are all unchanged, which spares standing scenery the work.
        const std::uint64_t version = c->transform().worldVersion();
        const engine::BoxCollider* shape = k.shape;  // lives while the collider does
        if (!shape || !k.placed || k.version != version || !(k.shapeCenter == shape->center) || !(k.shapeSize == shape->size)) {
            const engine::OrientedBox box = c->worldBox();
            k.center = box.center;
            k.half = box.aabbHalfExtents();
            k.version = version;
            k.placed = shape != nullptr;
            if (shape) {
                k.shapeCenter = shape->center;
                k.shapeSize = shape->size;
            }
        }
        const Vector3 center = k.center, half = k.half;
        // Low things (the ground, kerbs) and things overhead are not in the way.
        if (center.y + half.y < bottom_ + 0.3f || center.y - half.y > top_)
            continue;
        // Distance to the edge of the collider's ground rectangle, not to its centre: a wall
        // reaching 60 m either way and centred 140 m off along that axis counts as 80 m away and
        // is kept.
        const float dx = std::max(0.0f, std::fabs(center.x - at.x) - half.x);
        const float dz = std::max(0.0f, std::fabs(center.z - at.z) - half.z);
        if (dx * dx + dz * dz < kObstacleRadius * kObstacleRadius)
            obstacles_.emplace_back(c);
    }
}

// Finds the nearest collider in the bus's path along the route, as the gap from the bus's front
// and the object's path. Tests run from cheap to exact: ground box, projection onto the line, then
// half-metre steps. Following the line rather than the bus's heading keeps things beyond a bend
// out of the way.
std::optional<std::pair<float, std::string>> Autopilot::obstacleAhead(const Bus& bus, float reach) const {
    const engine::Polyline& line = route_->line();
    // Starts behind the front of the bus, halfway back to its position, so something already
    // beside the nose is still seen; its gap is then negative.
    const float from = progress_ + halfLength_ * 0.5f;
    const float to = std::min(line.length() + 20, progress_ + halfLength_ + reach);
    const float corridor = halfWidth_ + 0.4f;
    // The pump the bus is to touch stands in its lane on purpose.
    float skipFrom = 1, skipTo = 0;
    // The starting range from 1 to 0 holds no distance, so nothing is skipped unless the next stop
    // is a pump.
    if (const auto& stops = route_->stops; nextStop_ < stops.size() && stops[nextStop_].kind == engine::RouteStopKind::Pump) {
        skipFrom = stops[nextStop_].at - 2;
        skipTo = stops[nextStop_].at + halfLength_ + 3;
    }
    // The ground box of the stretch from `from` to `to`: its two ends and the points between.
    Vector3 lo = line.at(from).position, hi = lo;
    auto take = [&](Vector3 p) {
        lo = Vector3{std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
        hi = Vector3{std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
    };
    take(line.at(to).position);
    const auto points = line.points();
    // The line is straight between its points, so the two ends and the points between them bound
    // the stretch.
    for (std::size_t i = line.at(from).segment + 1; i < points.size() && line.distanceOf(i) < to; ++i) take(points[i]);
    std::optional<std::pair<float, std::string>> first;
    for (const auto& ref : obstacles_) {
        engine::Collider* c = ref.get();
        if (!c || !c->isActiveAndEnabled() || !c->gameObject().activeInHierarchy() || isBusSide(*c, *bus.object))
            continue;
        const engine::OrientedBox box = c->worldBox();
        const Vector3 half = box.aabbHalfExtents();
        // Nothing clear of the ground box of the line's stretch looked along can be on it.
        const float grow = std::hypot(half.x, half.z) + corridor + 1;
        if (to < from || box.center.x < lo.x - grow || box.center.x > hi.x + grow || box.center.z < lo.z - grow ||
            box.center.z > hi.z + grow)
            continue;
        // The larger half extent stands in for the collider's reach in any direction in this rough
        // test.
        const float radius = std::max(half.x, half.z);
        // Roughly first: where along the line it lies, and how far to the side.
        const auto on = line.project(box.center, (from + to) / 2, (to - from) / 2 + radius);
        if (std::fabs(on.offset) - radius > corridor || on.distance + radius < from || on.distance - radius > to)
            continue;
        // These lo and hi are distances along the line and hide the ground box corners of the same
        // names.
        const float lo = std::max(from, on.distance - radius), hi = std::min(to, on.distance + radius);
        for (float s = lo; s <= hi; s += 0.5f) {
            Vector3 q = line.at(s).position;
            // Lifts the point to the height of the box's centre, so that the closest point is
            // judged by its ground distance.
            q.y = box.center.y;
            const Vector3 nearest = box.closestPoint(q);
            const float gx = nearest.x - q.x, gz = nearest.z - q.z;
            if (gx * gx + gz * gz > corridor * corridor)
                continue;
            // Leaves the collider altogether if its first touch with the corridor lies in the
            // pump's range; going on would report its far side.
            if (s >= skipFrom && s <= skipTo)
                break;
            const float gap = s - (progress_ + halfLength_);
            if (!first || gap < first->first)
                first = std::make_pair(gap, c->gameObject().path());
            break;
        }
    }
    return first;
}

// The speed of the lane the bus is on, in m/s, or 0 for no limit. The answer is kept for about
// half a second of frames between lookups.
float Autopilot::laneLimit(const Bus& bus) {
    if (framesToLimit_-- > 0)
        return limit_;
    framesToLimit_ = std::max(1LL, std::llround(framesPerSecond_ / 2));
    limit_ = 0;
    if (!network_ || !network_->gameObject().activeInHierarchy())
        network_ = engine::Ref<engine::RoadNetwork>(engine_.findObjectOfType<engine::RoadNetwork>());
    if (auto* net = network_.get()) {
        const engine::Transform& t = bus.object->transform();
        if (auto lane = net->nearestLane(t.position(), t.forward(), 45, 4))
            limit_ = net->lanes[static_cast<std::size_t>(lane->lane)].speed;
    }
    return limit_;
}

// Looks at all the route's stops, passed or not, because the level may still act at one just
// behind the bus.
bool Autopilot::stopNear(float d) const {
    for (const engine::RouteStop& s : route_->stops)
        if (s.at >= d - kStopTolerance - 5 && s.at <= d + kHoldReach)
            return true;
    return false;
}

// Leaves the figures at their defaults while no route is taken up or once the route object is
// gone.
RouteFigures Autopilot::figures() const {
    RouteFigures f;
    if (const engine::LevelRoute* r = route_.get()) {
        f.length = r->line().length();
        f.progress = progress_;
        f.drivenSeconds = drivenSeconds_;
        f.stops = static_cast<int>(r->stops.size());
        f.stopsDone = static_cast<int>(nextStop_);
    }
    return f;
}

// Runs frames until there is a reason to return. A missing controller or route, or one with no
// line to follow, throws LookupFailure; running out of time clears ok and fills expected and got;
// every other ending gives its reason in why.
AutopilotResult Autopilot::drive(float kmh, double limitSeconds) {
    AutopilotResult result;
    auto bus = findBus();
    if (!bus) {
        result.why = "no bus is out (the level has it)";
        return result;
    }
    if (!bus->controller)
        throw LookupFailure(fmt::format("drive route: no vehicle controller on the bus {}", bus->object->path()));
    const engine::LevelRoute* route = findRoute();
    if (!route)
        throw LookupFailure("drive route: no level route (LevelRoute) on an object active in the hierarchy");
    if (route->line().empty())
        throw LookupFailure(
            fmt::format("drive route: the level route on {} has fewer than two points", route->gameObject().path()));
    // Must come before track and the stop checks, which use route_, progress_ and nextStop_.
    takeUp(*route, *bus);
    const std::vector<engine::RouteStop>& stops = route->stops;
    const engine::Polyline& line = route->line();
    if (bends_.length() != line.length() || bends_.samples() == 0)
        bends_ = pilot::BendProfile(line);
    // Checked before the loop, so a bus already held returns at once without a frame being run.
    if (std::string why = levelHasTheBus(*bus); !why.empty()) {
        result.why = why;
        return result;
    }
    track(*bus);
    // A stop the level acted at last time (it took the bus there) is done.
    if (actedAt_) {
        while (nextStop_ < stops.size() && stops[nextStop_].at <= progress_ + kHoldReach) ++nextStop_;
        actedAt_ = false;
    }
    // The route counts as driven one metre short of the line's end.
    const float endPlace = line.length() - 1;
    if (nextStop_ >= stops.size() && progress_ >= endPlace - kStopTolerance) {
        result.why = "nothing is left to drive";
        return result;
    }

    // A Ref instead of the plain pointer, because the frames run below may destroy the controller.
    engine::Ref<engine::VehicleController> controller(bus->controller);
    // Lets go of the pedals and the wheel however the function is left, by break or by exception;
    // otherwise the last inputs would stay held after the drive.
    struct Release {
        engine::Ref<engine::VehicleController>& c;
        ~Release() {
            if (auto* v = c.get())
                v->releaseHeldInputs();
        }
    } release{controller};

    const long long limitFrames = std::llround(limitSeconds * framesPerSecond_);
    const double dt = 1.0 / framesPerSecond_;
    // Frames in a row that the bus has stood at its place; any frame out of place or moving sets
    // it back to 0.
    long long standing = 0;
    bool heldAway = false;  // held by the level away from the route's stops
    std::string waitingFor;
    trace_(fmt::format("drive route from {} m of {} m at up to {} km/h", numberText(std::round(progress_ * 10) / 10),
                       numberText(std::round(line.length() * 10) / 10), numberText(kmh)));
    for (long long i = 0;; ++i) {
        // Looked up again in each round because the last frame may have replaced the bus or its
        // components.
        bus = findBus();
        // stops and line are references into the route, so this test has to come before they are
        // used again.
        if (!bus || !controller || !route_) {
            actedAt_ = true;
            result.why = "the bus was taken off the road";
            break;
        }
        if (std::string why = levelHasTheBus(*bus); !why.empty()) {
            track(*bus);
            // Near a stop, being held is the outcome the drive was after, and it ends; anywhere
            // else it is waited out.
            if (stopNear(progress_)) {
                // The stop the level acts at is done.
                while (nextStop_ < stops.size() && stops[nextStop_].at <= progress_ + kHoldReach) ++nextStop_;
                actedAt_ = true;
                result.why = why;
                break;
            }
            // Held along the way, at none of the route's stops: an event of the level's
            // own that lets go by itself. Hands off until it does.
            if (!heldAway)
                trace_(fmt::format("drive route: held at {} m, away from any stop ({}): waiting",
                                   numberText(std::round(progress_ * 10) / 10), why));
            heldAway = true;
            waitingFor = "the level to let go of the bus (" + why + ")";
            // Inputs held from the last driven frame would otherwise still be pressed when the
            // level lets go.
            controller->releaseHeldInputs();
            if (i >= limitFrames) {
                result.ok = false;
                result.expected = fmt::format("the bus to drive its route within {} s", numberText(limitSeconds));
                result.got = fmt::format("it stood at {}, {} m along the {} m route, waiting for {}",
                                         place(bus->object->transform().position()), numberText(std::round(progress_ * 10) / 10),
                                         numberText(std::round(line.length() * 10) / 10), waitingFor);
                break;
            }
            frame_();
            // Time spent waiting counts as driving time, and its frames count towards the limit.
            drivenSeconds_ += dt;
            continue;
        }
        heldAway = false;
        track(*bus);
        if (i >= limitFrames) {
            const Vector3 p = bus->object->transform().position();
            result.ok = false;
            result.expected = fmt::format("the bus to drive its route within {} s", numberText(limitSeconds));
            result.got = fmt::format("it stood at {}, {} m along the {} m route, at {} km/h{}", place(p),
                                     numberText(std::round(progress_ * 10) / 10), numberText(std::round(line.length() * 10) / 10),
                                     numberText(std::round(bus->controller->speed() * 10) / 10),
                                     waitingFor.empty() ? "" : ", waiting for " + waitingFor);
            break;
        }
        // Stops left behind (the bus could not stand at them) are passed.
        const std::string waitedFor = std::move(waitingFor);
        // A moved-from string has no specified content, so it is cleared before this frame's
        // reason is set.
        waitingFor.clear();
        while (nextStop_ < stops.size() && stops[nextStop_].at < progress_ - kStopTolerance) ++nextStop_;

        engine::VehicleController& vc = *bus->controller;
        const float speed = vc.forwardSpeed();
        pilot::SpeedLimits limits;
        // From km/h to m/s, the unit of the planning: 36 km/h is 10 m/s.
        limits.cruise = kmh / 3.6f;
        if (const float lane = laneLimit(*bus); lane > 0)
            limits.cruise = std::min(limits.cruise, lane);
        limits.cruise = std::min(limits.cruise, vc.maxspeed / 3.6f);
        // Plans with two fifths of the full braking, so the pedal has force to spare when the bus
        // runs late: 5 m/s² gives 2.
        limits.decel = std::clamp(vc.brakeDeceleration * 0.4f, 0.8f, 2.5f);
        limits.lateral = std::clamp(vc.lateralGrip * 0.4f, 1.0f, 2.0f);

        float stopAt = endPlace;
        const bool haveStop = nextStop_ < stops.size();
        if (haveStop)
            stopAt = stops[nextStop_].at + (stops[nextStop_].kind == engine::RouteStopKind::Pump ? 1.0f : 0.0f);
        // A stop placed past the end of the line is stood at where the line ends.
        const float stopGap = std::min(stopAt, endPlace) - progress_;
        // A stop slightly overrun has a negative gap, which plannedSpeed would take as no stop at
        // all; raised to 0 it means stand still.
        float target = pilot::plannedSpeed(bends_, progress_, std::max(0.0f, stopGap), limits);
        // The bends as they will be half a second on: the pedals take that long to tell.
        target = std::min(target, pilot::plannedSpeed(bends_, progress_ + 0.5f * std::max(0.0f, speed), -1, limits));

        if (framesToGather_-- <= 0) {
            gatherObstacles(*bus);
            framesToGather_ = std::max(1LL, std::llround(framesPerSecond_));
        }
        // Braking distance plus the stand-off and 12 m to spare: at 10 m/s and 2 m/s² that is 25 +
        // 3 + 12 = 40 m.
        const float reach = speed * speed / (2 * limits.decel) + kStandOff + 12;
        if (auto ahead = obstacleAhead(*bus, reach)) {
            target = std::min(target,
                              ahead->first <= kStandOff ? 0.0f : pilot::brakingSpeed(ahead->first - kStandOff, 0, limits.decel));
            if (target < 0.5f)
                waitingFor = ahead->second;
        }
        if (waitingFor != waitedFor && !waitingFor.empty())
            trace_(fmt::format("drive route: waits for {} at {} m", waitingFor, numberText(std::round(progress_ * 10) / 10)));

        if (std::fabs(stopGap) <= kStopTolerance && std::fabs(speed) < 0.3f) {
            target = 0;
            if (!haveStop) {
                result.why = "the route is driven";
                break;
            }
            // If the level has not taken the bus after kStopWait seconds of standing, the stop is
            // passed and the drive goes on to the next.
            if (++standing >= std::llround(kStopWait * framesPerSecond_)) {
                trace_(fmt::format("drive route: past the {} {}",
                                   engine::enumNames(stops[nextStop_].kind)[static_cast<std::size_t>(stops[nextStop_].kind)],
                                   inQuotes(stops[nextStop_].name)));
                ++nextStop_;
                standing = 0;
            }
        } else {
            standing = 0;
        }

        const pilot::Pedals pedals = pilot::pedalsFor(speed, target, vc.brakeDeceleration);
        const engine::Transform& t = bus->object->transform();
        const Vector3 forward = t.forward();
        // The steering formula is measured from the rear axle, which lies rearAxle metres behind
        // the object's position.
        const Vector3 rear = t.position() - forward * vc.rearAxle;
        const Vector3 aim = line.at(progress_ + pilot::aimDistance(speed)).position;
        const float steer = pilot::pursuitSteer(rear, forward, aim, vc.wheelbase, vc.maxSteerAngle);
        // Held before frame_ is called, so that the frame it runs already works with them.
        vc.holdInputs(pedals.throttle, pedals.brake, steer, pedals.handbrake);
        frame_();
        drivenSeconds_ += dt;
    }
    trace_(fmt::format("drive route stops at {} m: {}", numberText(std::round(progress_ * 10) / 10),
                       result.ok ? result.why : result.got));
    return result;
}

}  // namespace app::headless
