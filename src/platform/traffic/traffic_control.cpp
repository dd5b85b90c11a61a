/*
 * Decides which car may enter a junction and when. prepare() turns the network's lanes into lookup
 * tables, among them the lists of conflicting paths. A car joins, is moved from lane to lane as it
 * drives, asks through reserve() for its whole way across, and gives each path back with
 * release(). held_ lists what a car was granted, while holders_ names one car per path, so cars
 * following each other share a path and inherit it in turn. The lists keep bare pointers, so a car
 * has to leave() before it dies.
 */
#include "platform/traffic/traffic_control.h"

#include <algorithm>
#include <cmath>

#include "platform/roads/polyline.h"
#include "platform/traffic/traffic_car.h"

namespace engine {

namespace {

// Paths nearer each other than this (centre to centre) conflict: the widest road user
// (a bus, 2.5 m) with a hand's breadth to spare.
constexpr float kConflictDistance = 3.0f;
// Ends of lanes this close are the same place.
constexpr float kSamePlace = 0.5f;
// The tagged things are looked for again this often while those found stay live, and
// every `kObstacleRetry` while none of them is (the walk of the whole hierarchy is dear).
constexpr double kObstacleRefresh = 5.0;
constexpr double kObstacleRetry = 1.0;

// The least distance between two lines, sampled every half metre along the first.
float nearest(const Polyline& a, const Polyline& b) {
    // The last sample falls at or past the end of the first line: for 1.2 m the samples are at 0,
    // 0.5, 1.0 and 1.5.
    float best = 1e9f;
    for (float d = 0;; d += 0.5f) {
        best = std::min(best, b.project(a.at(d).position).gap);
        if (d >= a.length())
            break;
    }
    return best;
}

// Takes out the first match and does nothing when there is none; moved() relies on that, as it
// also clears cars that were never bound for the lane.
void eraseOne(std::vector<TrafficCar*>& v, TrafficCar* car) {
    if (auto it = std::find(v.begin(), v.end(), car); it != v.end())
        v.erase(it);
}

}  // namespace

// The network is set right after the component is added, because prepare() without one sizes every
// lane table to zero.
TrafficControl& TrafficControl::of(RoadNetwork& network) {
    if (auto* found = network.getComponent<TrafficControl>())
        return *found;
    auto& control = network.gameObject().addComponent<TrafficControl>();
    control.network_ = &network;
    return control;
}

void TrafficControl::prepare() {
    RoadNetwork* net = network_.get();
    const std::size_t n = net ? net->lanes.size() : 0;
    // Cheap enough to call at the head of most methods: the tables are built once, and again only
    // when the number of lanes differs.
    if (prepared_ && onLane_.size() == n)
        return;
    prepared_ = true;
    // The cells cover every lane with a cell to spare all round (a few thousand cells
    // for a town and its country roads).
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    // The first point sets all four bounds, so a network far from the origin does not get cells
    // stretching back to it.
    bool any = false;
    if (net)
        for (const RoadLane& l : net->lanes)
            for (const Vector3& p : l.points) {
                x0 = any ? std::min(x0, p.x) : p.x;
                z0 = any ? std::min(z0, p.z) : p.z;
                x1 = any ? std::max(x1, p.x) : p.x;
                z1 = any ? std::max(z1, p.z) : p.z;
                any = true;
            }
    minX_ = x0 - kCell;
    minZ_ = z0 - kCell;
    // For lanes 100 m across, 100 / 16 cuts to 6, plus 3 makes 9 columns; the lanes then fall in
    // columns 1 to 7, with one spare on either side.
    columns_ = std::clamp(static_cast<std::int32_t>((x1 - x0) / kCell) + 3, 1, 4096);
    rows_ = std::clamp(static_cast<std::int32_t>((z1 - z0) / kCell) + 3, 1, 4096);
    cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), {});
    // The cells were just emptied. A car still marked as filed would be skipped by stand() while
    // its cell number stayed the same, and near() would miss it.
    for (TrafficCar* car : all_) car->filed_ = false;
    onLane_.assign(n, {});
    bound_.assign(n, {});
    holders_.assign(n, nullptr);
    conflicts_.assign(n, {});
    siblings_.assign(n, {});
    // The lane lists are filled again from the cars already joined, so a rebuild does not lose
    // them.
    for (TrafficCar* car : all_)
        if (car->lane >= 0 && static_cast<std::size_t>(car->lane) < n)
            onLane_[static_cast<std::size_t>(car->lane)].push_back(car);
    if (!net)
        return;
    auto start = [&](std::size_t i) { return net->lanes[i].points.empty() ? Vector3{} : net->lanes[i].points.front(); };
    auto end = [&](std::size_t i) { return net->lanes[i].points.empty() ? Vector3{} : net->lanes[i].points.back(); };
    auto follows = [&](std::size_t a, std::size_t b) {
        const auto& next = net->lanes[a].next;
        return std::find(next.begin(), next.end(), static_cast<std::int32_t>(b)) != next.end();
    };
    // Lanes by junction, so that only paths of one junction are compared.
    std::vector<std::vector<std::size_t>> byJunction(net->junctions.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t j = net->lanes[i].junction;
        // A lane with no line or no valid junction gets no conflicts.
        if (j >= 0 && static_cast<std::size_t>(j) < byJunction.size() && !net->line(static_cast<std::int32_t>(i)).empty())
            byJunction[static_cast<std::size_t>(j)].push_back(i);
    }
    for (const auto& paths : byJunction) {
        for (std::size_t x = 0; x < paths.size(); ++x) {
            for (std::size_t y = x + 1; y < paths.size(); ++y) {
                const std::size_t a = paths[x];
                const std::size_t b = paths[y];
                // This test comes first, so two paths that part from one place and meet again at
                // one end do not conflict either.
                if (groundDistance(start(a), start(b)) < kSamePlace || follows(a, b) || follows(b, a))
                    continue;
                const bool merge = groundDistance(end(a), end(b)) < kSamePlace;
                if (merge || nearest(net->line(static_cast<std::int32_t>(a)), net->line(static_cast<std::int32_t>(b))) <
                                 kConflictDistance) {
                    // Written both ways, so conflict(a, b) equals conflict(b, a). Each pair is
                    // visited once and never a path with itself, so the lists hold no duplicates.
                    conflicts_[a].push_back(static_cast<std::int32_t>(b));
                    conflicts_[b].push_back(static_cast<std::int32_t>(a));
                }
            }
        }
    }
    // Lanes that part from one place: every lane going on from the same lane end.
    for (std::size_t i = 0; i < n; ++i) {
        const auto& next = net->lanes[i].next;
        for (std::int32_t a : next)
            for (std::int32_t b : next)
                if (a != b && a >= 0 && b >= 0 && static_cast<std::size_t>(a) < n && static_cast<std::size_t>(b) < n) {
                    auto& s = siblings_[static_cast<std::size_t>(a)];
                    // The same two lanes may go on from several lane ends, so a pair already noted
                    // is passed over.
                    if (std::find(s.begin(), s.end(), b) == s.end())
                        s.push_back(b);
                }
    }
    // conflict() looks these up by binary search, which needs them sorted.
    for (auto& c : conflicts_) std::sort(c.begin(), c.end());
}

void TrafficControl::join(TrafficCar& car) {
    // Has to run before the car enters all_: a rebuild files every car of all_ on its lane, and
    // the push below would then file this one twice.
    prepare();
    if (std::find(all_.begin(), all_.end(), &car) == all_.end())
        all_.push_back(&car);
    if (car.lane >= 0 && static_cast<std::size_t>(car.lane) < onLane_.size())
        onLane_[static_cast<std::size_t>(car.lane)].push_back(&car);
}

void TrafficControl::stand(TrafficCar& car, Vector3 at) {
    prepare();
    // The same row-by-row index that near() reads: row 2, column 3 of 9 columns is cell 21.
    const auto k = static_cast<std::uint64_t>(row(at.z) * columns_ + column(at.x));
    if (car.filed_ && car.cell_ == k)
        return;
    if (car.filed_ && car.cell_ < cells_.size())
        eraseOne(cells_[car.cell_], &car);
    cells_[k].push_back(&car);
    car.cell_ = k;
    car.filed_ = true;
}

void TrafficControl::leave(TrafficCar& car) {
    if (car.filed_ && car.cell_ < cells_.size())
        eraseOne(cells_[car.cell_], &car);
    car.filed_ = false;
    releaseAll(car);
    eraseOne(all_, &car);
    for (auto& l : onLane_) eraseOne(l, &car);
}

void TrafficControl::moved(TrafficCar& car, std::int32_t from, std::int32_t to) {
    prepare();
    if (from >= 0 && static_cast<std::size_t>(from) < onLane_.size())
        eraseOne(onLane_[static_cast<std::size_t>(from)], &car);
    if (to >= 0 && static_cast<std::size_t>(to) < onLane_.size()) {
        onLane_[static_cast<std::size_t>(to)].push_back(&car);
        // The car now counts among those on the lane. Left in bound_ as well, it would take room
        // twice in reserve().
        eraseOne(bound_[static_cast<std::size_t>(to)], &car);
        if (car.bound_ == to)
            car.bound_ = -1;
    }
}

// Looks into the live list, so the span must not be kept across join(), moved() or leave() calls,
// which change it.
std::span<TrafficCar* const> TrafficControl::carsOn(std::int32_t lane) const {
    if (lane < 0 || static_cast<std::size_t>(lane) >= onLane_.size())
        return {};
    return onLane_[static_cast<std::size_t>(lane)];
}

bool TrafficControl::conflict(std::int32_t a, std::int32_t b) {
    prepare();
    if (a < 0 || static_cast<std::size_t>(a) >= conflicts_.size())
        return false;
    const auto& c = conflicts_[static_cast<std::size_t>(a)];
    return std::binary_search(c.begin(), c.end(), b);
}

std::span<const std::int32_t> TrafficControl::siblings(std::int32_t lane) {
    prepare();
    if (lane < 0 || static_cast<std::size_t>(lane) >= siblings_.size())
        return {};
    return siblings_[static_cast<std::size_t>(lane)];
}

TrafficCar* TrafficControl::holder(std::int32_t path) const {
    if (path < 0 || static_cast<std::size_t>(path) >= holders_.size())
        return nullptr;
    return holders_[static_cast<std::size_t>(path)];
}

// All checks come before the first change to holders, so a refusal leaves no path half granted.
// What a refusal does leave is the car's ask, which keeps its place for the next try.
bool TrafficControl::reserve(TrafficCar& car, std::span<const std::int32_t> paths, std::int32_t exit) {
    prepare();
    const auto n = static_cast<std::int32_t>(holders_.size());
    auto mine = std::find_if(asks_.begin(), asks_.end(), [&](const Ask& a) { return a.car == &car; });
    // Asking for the same paths again keeps the old place; a changed way goes to the back of the
    // queue.
    if (mine == asks_.end() || !std::equal(mine->paths.begin(), mine->paths.end(), paths.begin(), paths.end())) {
        if (mine != asks_.end())
            asks_.erase(mine);
        asks_.push_back({&car, {paths.begin(), paths.end()}, asked_++});
        mine = asks_.end() - 1;
    }
    const std::uint64_t order = mine->order;
    // With A's ask numbered 4 and B's 7 on conflicting ways, B is refused even while the paths are
    // free, until A's ask is granted or dropped. Two asks for the same path do not hold each other
    // up, since a path never conflicts with itself.
    for (const Ask& other : asks_) {
        if (other.order >= order)
            continue;
        for (std::int32_t p : paths)
            for (std::int32_t q : other.paths)
                if (conflict(p, q))
                    return false;
    }
    for (std::int32_t p : paths) {
        if (p < 0 || p >= n)
            return false;
        if (TrafficCar* h = holders_[static_cast<std::size_t>(p)]; h && h != &car) {
            // The same path in the same direction: the car behind follows.
            continue;
        }
        // Conflicting paths that the car itself holds do not count against it.
        for (std::int32_t c : conflicts_[static_cast<std::size_t>(p)])
            if (TrafficCar* h = holders_[static_cast<std::size_t>(c)]; h && h != &car)
                return false;
    }
    if (exit >= 0 && exit < n) {
        const Polyline& line = network_->line(exit);
        // Room for this car behind the last car on the lane and everyone already bound for it.
        float room = line.length();
        // Measures from the start of the lane to the rear of the last car. On a 60 m lane with a
        // car of half length 2 at 12 m, 10 m are free; a bound car of that size with a gap of 2.5
        // takes 6.5 and leaves 3.5, too little for another like it.
        for (TrafficCar* other : onLane_[static_cast<std::size_t>(exit)])
            room = std::min(room, other->along - other->halfLength_);
        for (TrafficCar* other : bound_[static_cast<std::size_t>(exit)])
            if (other != &car)
                room -= 2 * other->halfLength_ + other->gap;
        // Capped at the lane's length, or a car needing 6.5 m could never enter an empty 5 m lane.
        const float need = std::min(2 * car.halfLength_ + car.gap, line.length());
        if (room < need)
            return false;
    }
    // From here on nothing refuses. The ask is sure to be found, as it was either there already or
    // added above.
    asks_.erase(std::find_if(asks_.begin(), asks_.end(), [&](const Ask& a) { return a.car == &car; }));
    for (std::int32_t p : paths) {
        TrafficCar*& h = holders_[static_cast<std::size_t>(p)];
        // A path shared with the car ahead stays that car's until it leaves it; this car
        // takes it over then (see release).
        if (!h)
            h = &car;
        // Noted even when another car is the holder; release() finds the next holder through this
        // list.
        if (std::find(car.held_.begin(), car.held_.end(), p) == car.held_.end())
            car.held_.push_back(p);
    }
    if (exit >= 0 && exit < n) {
        bound_[static_cast<std::size_t>(exit)].push_back(&car);
        car.bound_ = exit;
    }
    return true;
}

void TrafficControl::hold(TrafficCar& car, std::int32_t path) {
    prepare();
    if (path < 0 || static_cast<std::size_t>(path) >= holders_.size())
        return;
    // No conflict or queue is checked. If another car holds the path it stays the holder, and this
    // one is in line to take it over.
    if (std::find(car.held_.begin(), car.held_.end(), path) == car.held_.end())
        car.held_.push_back(path);
    if (!holders_[static_cast<std::size_t>(path)])
        holders_[static_cast<std::size_t>(path)] = &car;
}

void TrafficControl::release(TrafficCar& car, std::int32_t path) {
    if (auto it = std::find(car.held_.begin(), car.held_.end(), path); it != car.held_.end())
        car.held_.erase(it);
    if (path < 0 || static_cast<std::size_t>(path) >= holders_.size())
        return;
    TrafficCar*& h = holders_[static_cast<std::size_t>(path)];
    // The car was only following on this path, so the holder stays as it is.
    if (h != &car)
        return;
    h = nullptr;
    // Another car granted the same path behind this one holds it now.
    for (TrafficCar* other : all_)
        if (other != &car && std::find(other->held_.begin(), other->held_.end(), path) != other->held_.end()) {
            // Among several followers the one that joined the control first takes over. The path
            // becomes free only once no car lists it in held_.
            h = other;
            break;
        }
}

void TrafficControl::releaseAll(TrafficCar& car) {
    // The ask goes too, or a car that has left would keep holding back later ones. Each release()
    // below shortens held_, which ends the loop.
    std::erase_if(asks_, [&](const Ask& a) { return a.car == &car; });
    while (!car.held_.empty()) release(car, car.held_.back());
    car.passed_.clear();
    if (car.bound_ >= 0 && static_cast<std::size_t>(car.bound_) < bound_.size())
        eraseOne(bound_[static_cast<std::size_t>(car.bound_)], &car);
    car.bound_ = -1;
}

std::span<const OrientedBox> TrafficControl::obstacles(const std::string& tag, std::uint64_t& round) {
    // A car whose count equals the present round has already driven in it, so a new step begins.
    // From round 1, cars A and B both come with 0 and are set to 1; when A returns with 1 the
    // round becomes 2, and B then joins that round without starting another.
    if (round == round_)
        ++round_;
    round = round_;
    const double now = time().time;
    // A clock that has run backwards also forces a search, since the age of the last one would
    // mean nothing. The far negative starting time makes the first call search.
    bool refind = tag != obstacleTag_ || now - obstaclesFound_ >= kObstacleRefresh || now < obstaclesFound_;
    if (!refind && boxesRound_ == round_)
        return obstacleBoxes_;
    // If the boxes found at 10 s are gone by 10.4 s, the search runs again from 11 s instead of 15
    // s. An empty list counts as none live, so it is retried at the same pace.
    if (!refind && now - obstaclesFound_ >= kObstacleRetry)
        refind = std::none_of(obstacleColliders_.begin(), obstacleColliders_.end(), [](const Ref<BoxCollider>& c) {
            const BoxCollider* box = c.get();
            return box && box->isActiveAndEnabled();
        });
    boxesRound_ = round_;
    if (refind) {
        obstacleTag_ = tag;
        obstaclesFound_ = now;
        obstacleColliders_.clear();
        if (!tag.empty())
            for (GameObject* g : Engine::current().findAllWithTag(tag))
                for (BoxCollider* box : g->getComponentsInChildren<BoxCollider>())
                    if (!box->isTrigger)
                        obstacleColliders_.emplace_back(box);
    }
    // Rebuilt only when the round or the tag changes, so cars driving in one step with the same
    // tag share these boxes. A span from an earlier step must not be used after this.
    obstacleBoxes_.clear();
    for (const Ref<BoxCollider>& c : obstacleColliders_)
        if (BoxCollider* box = c.get(); box && box->isActiveAndEnabled())
            obstacleBoxes_.push_back(box->worldBox());
    return obstacleBoxes_;
}

}  // namespace engine
