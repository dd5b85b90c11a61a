// The physics system, in the order of a fixed step:
//   testBoxes          the exact test of two oriented boxes (separating axes)
//   Physics::fixedStep integrate bodies, then keepIndex (what moved leaves the still index),
//                      buildProxies (world boxes of the swept colliders; those that stood
//                      still long enough go into the index: makeStill / evict / dropStill),
//                      findOverlaps (sweep along the wider ground axis, then each body's
//                      query of the index, in sweep order), narrow (exact tests),
//                      updatePairs (enter / stay / exit against the last step), separate
//                      (push solid bodies apart), deliver / deliverSide (the events to the
//                      behaviours of both objects)
//   report*            contacts raised from outside a step (a trigger switched on or off)
//   overlapping        the query scripts and tests use
#include "platform/components/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// ---- the exact box test ----

std::optional<BoxContact> testBoxes(const OrientedBox& A, const OrientedBox& B, float margin) {
    Vector3 a[3], b[3];
    float ea[3], eb[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = A.axis(i);
        b[i] = B.axis(i);
        ea[i] = A.halfExtents[i];
        eb[i] = B.halfExtents[i];
    }
    const Vector3 d = B.center - A.center;
    // The epsilon keeps nearly parallel axes from reading as separating through rounding.
    constexpr float kEps = 1e-6f;
    float R[3][3], AR[3][3], t[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = Vector3::dot(d, a[i]);
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Vector3::dot(a[i], b[j]);
            AR[i][j] = std::fabs(R[i][j]) + kEps;
        }
    }

    float best = std::numeric_limits<float>::infinity();
    float bestDepth = 0;
    Vector3 bestAxis = Vector3::up();
    // Edge axes win only when clearly shallower, so that resting boxes push out along a
    // face rather than along a rounding-level edge direction.
    constexpr float kEdgeBias = 1e-3f;
    auto consider = [&](float dist, float ra, float rb, const Vector3& axis, float len, float bias) {
        float overlap = (ra + rb - dist) / len;
        if (overlap < -margin)
            return false;
        if (overlap + bias < best) {
            best = overlap + bias;
            bestDepth = overlap;
            bestAxis = axis / len;
        }
        return true;
    };

    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * AR[i][0] + eb[1] * AR[i][1] + eb[2] * AR[i][2];
        if (!consider(std::fabs(t[i]), ea[i], rb, a[i], 1, 0))
            return std::nullopt;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AR[0][j] + ea[1] * AR[1][j] + ea[2] * AR[2][j];
        float dist = std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]);
        if (!consider(dist, ra, eb[j], b[j], 1, 0))
            return std::nullopt;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            Vector3 axis = Vector3::cross(a[i], b[j]);
            float len = axis.magnitude();
            if (len < 1e-3f)
                continue;  // parallel edges: the face axes already cover them
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AR[i2][j] + ea[i2] * AR[i1][j];
            float rb = eb[j1] * AR[i][j2] + eb[j2] * AR[i][j1];
            float dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (!consider(dist, ra, rb, axis, len, kEdgeBias))
                return std::nullopt;
        }
    }
    if (Vector3::dot(bestAxis, d) < 0)
        bestAxis = -bestAxis;
    return BoxContact{bestDepth, bestAxis};
}

const char* contactKindName(ContactEvent::Kind kind) {
    switch (kind) {
        case ContactEvent::Kind::Enter:
            return "enter";
        case ContactEvent::Kind::Stay:
            return "stay";
        case ContactEvent::Kind::Exit:
            return "exit";
        case ContactEvent::Kind::Collision:
            return "collision";
    }
    return "?";
}

// ---- the system ----

Physics::Physics(Engine& engine) : engine_(engine), watch_(engine.openMoveWatch()) {
    // Colliders and bodies that came live before the system was installed.
    engine_.forEachObject([this](GameObject& g) {
        for (const auto& c : g.components()) {
            if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->isActiveAndEnabled())
                track(*col);
            if (auto* body = dynamic_cast<Rigidbody*>(c.get()); body && body->isActiveAndEnabled())
                track(*body);
        }
        return true;
    });
}

void Physics::track(Collider& collider) {
    if (trackedColliders_.insert(detail::serialOf(collider)).second)
        moving_.push_back({Ref<Collider>(&collider)});
}

void Physics::track(Rigidbody& body) {
    if (trackedBodies_.insert(detail::serialOf(body)).second)
        bodies_.emplace_back(&body);
    // Still colliders below a body that has just come live belong to it now.
    if (index_.size() > 0)
        newBodies_.emplace_back(&body);
}

void Physics::untrack(Collider& collider) {
    // A swept collider leaves at the next step; a still one leaves the index now.
    if (collider.stillSlot_ >= 0)
        evict(collider, false);
}

void Physics::reshaped(Collider& collider) {
    if (collider.stillSlot_ >= 0)
        evict(collider, true);
}

void Physics::setStillIndex(bool on) {
    stillOn_ = on;
    if (on)
        return;
    for (Still& s : still_)
        if (Collider* c = s.collider.get(); c && c->stillSlot_ >= 0)
            evict(*c, true);
}

Physics::PairKey Physics::keyOf(const Collider& a, const Collider& b) {
    auto sa = detail::serialOf(a), sb = detail::serialOf(b);
    return sa < sb ? PairKey{sa, sb} : PairKey{sb, sa};
}

bool Physics::pairLive(const Pair& p) const {
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    return a && b && live(*a) && live(*b) && a->enableCount() == p.enableA && b->enableCount() == p.enableB;
}

void Physics::fixedStep(double dt) {
    ++step_;
    integrate(static_cast<float>(dt));
    keepIndex();
    buildProxies();
    findOverlaps();
    // The buffer is kept between steps; it is this step's own while its events go out.
    std::vector<Pending> events;
    events.swap(events_);
    events.clear();
    updatePairs(events);
    // Events go out only once the step's pairs are settled, so a hook that switches
    // things off cannot disturb the set being walked.
    for (const Pending& e : events) deliver(e);
    events.swap(events_);
}

void Physics::integrate(float dt) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* body = bodies_[i].get();
        if (!body || !body->isActiveAndEnabled()) {
            trackedBodies_.erase(bodies_[i].rawSerial());
            continue;
        }
        bodies_[kept++] = bodies_[i];
        body->step(dt);
    }
    bodies_.resize(kept);
}

// ---- the still index ----

void Physics::keepIndex() {
    // Whatever moved since the last step (scripts, hooks, the bodies just integrated) goes
    // back to the sweep; so does anything a new body now carries.
    engine_.takeMoved(watch_, moved_);
    for (const Ref<Transform>& t : moved_)
        if (Transform* tr = t.get())
            for (Collider* c : tr->gameObject().getComponents<Collider>())
                if (c->stillSlot_ >= 0)
                    evict(*c, true);
    for (const Ref<Rigidbody>& b : newBodies_)
        if (Rigidbody* body = b.get(); body && index_.size() > 0)
            for (Collider* c : body->gameObject().getComponentsInChildren<Collider>(true))
                if (c->stillSlot_ >= 0)
                    evict(*c, true);
    newBodies_.clear();
}

void Physics::makeStill(Collider& c, const Proxy& p) {
    const StillIndex::Id id = index_.insert(p.min, p.max);
    if (still_.size() <= id)
        still_.resize(id + 1);
    still_[id] = Still{Ref<Collider>(&c), p};
    c.stillSlot_ = static_cast<std::int32_t>(id);
    const double x = p.box.center.x, z = p.box.center.z;
    stillSum_[0] += x;
    stillSum_[1] += z;
    stillSum_[2] += x * x;
    stillSum_[3] += z * z;
    c.transform().watchMoves(watch_);
}

void Physics::evict(Collider& c, bool keepTracking) {
    const auto id = static_cast<StillIndex::Id>(c.stillSlot_);
    c.stillSlot_ = -1;
    dropStill(id);
    if (keepTracking)
        moving_.push_back({Ref<Collider>(&c), 0, 0, false});
    else
        trackedColliders_.erase(detail::serialOf(c));
}

void Physics::dropStill(StillIndex::Id id) {
    Still& s = still_.at(id);
    index_.remove(id);
    if (index_.size() == 0) {
        std::fill(std::begin(stillSum_), std::end(stillSum_), 0.0);
    } else {
        const double x = s.proxy.box.center.x, z = s.proxy.box.center.z;
        stillSum_[0] -= x;
        stillSum_[1] -= z;
        stillSum_[2] -= x * x;
        stillSum_[3] -= z * z;
    }
    s = Still{};
}

// ---- finding the pairs ----

void Physics::buildProxies() {
    proxies_.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < moving_.size(); ++i) {
        Moving m = moving_[i];
        Collider* c = m.collider.get();
        if (!c || !live(*c)) {
            trackedColliders_.erase(m.collider.rawSerial());
            continue;
        }
        Proxy p;
        p.collider = c;
        // Kept on the collider, so this is a comparison unless the hierarchy changed.
        Rigidbody* body = c->attachedRigidbody();
        p.body = body && body->isActiveAndEnabled() ? body : nullptr;
        p.box = c->worldBox();
        // Grown by the skin so that resting contacts stay candidates.
        Vector3 h = p.box.aabbHalfExtents() + Vector3::one() * kContactSkin;
        p.min = p.box.center - h;
        p.max = p.box.center + h;
        p.serial = detail::serialOf(*c);
        p.trigger = c->isTrigger;
        if (!std::isfinite(p.min.x + p.min.y + p.min.z + p.max.x + p.max.y + p.max.z)) {
            if (warnedPlacement_.insert(p.serial).second)
                engine_.log().warning("physics: collider on " + c->gameObject().path() +
                                      " has no finite placement; it meets nothing until it has one");
            moving_[kept++] = m;
            continue;
        }
        if (!p.body && stillOn_) {
            const std::uint64_t version = c->transform().worldVersion();
            if (m.fresh)
                m.stillSteps = kStillSteps;
            else if (version != m.version)
                m.stillSteps = 0;
            else
                ++m.stillSteps;
            m.version = version;
            m.fresh = false;
            if (m.stillSteps >= kStillSteps) {
                makeStill(*c, p);
                continue;
            }
        } else {
            m.fresh = false;
            m.stillSteps = 0;
        }
        moving_[kept++] = m;
        proxies_.push_back(p);
    }
    moving_.resize(kept);
}

void Physics::findOverlaps() {
    overlaps_.clear();
    narrowTests_ = 0;
    const std::size_t n = proxies_.size();
    const std::size_t all = n + index_.size();
    if (all < 2)
        return;

    // Sweep along whichever ground axis spreads the colliders wider, still ones included,
    // so that the order of the pairs is the one a sweep over all of them would give.
    double sx = stillSum_[0], sz = stillSum_[1], sxx = stillSum_[2], szz = stillSum_[3];
    for (const Proxy& p : proxies_) {
        double x = p.box.center.x, z = p.box.center.z;
        sx += x;
        sz += z;
        sxx += x * x;
        szz += z * z;
    }
    const auto count = static_cast<double>(all);
    const int axis = (sxx - sx * sx / count) >= (szz - sz * sz / count) ? 0 : 2;
    pairAxis_ = axis;
    stillMet_ = false;
    sweep(axis);

    // Each body meets the still colliders around it.
    if (index_.size() == 0)
        return;
    const std::size_t swept = overlaps_.size();
    std::vector<StillIndex::Id> gone;
    for (const Proxy& p : proxies_) {
        if (!p.body)
            continue;
        index_.query(p.min, p.max, [&](StillIndex::Id id) {
            Still& s = still_[id];
            Collider* c = s.collider.get();
            if (!c) {
                gone.push_back(id);  // destroyed without going offline (the engine shutting down)
                return;
            }
            if (!live(*c))
                return;  // it leaves the index as it goes offline; nothing to meet meanwhile
            s.proxy.collider = c;
            s.proxy.trigger = c->isTrigger;
            narrow(p, s.proxy);
        });
    }
    for (StillIndex::Id id : gone) {
        trackedColliders_.erase(still_[id].collider.rawSerial());
        dropStill(id);
    }
    stillMet_ = overlaps_.size() > swept;
}

bool Physics::sweptBefore(const Proxy& l, const Proxy& r, int axis) {
    const float a = l.min[axis], b = r.min[axis];
    return a < b || (a == b && l.serial < r.serial);
}

void Physics::sweep(int axis) {
    const std::size_t n = proxies_.size();
    if (n < 2)
        return;
    auto before = [&](std::size_t l, std::size_t r) { return sweptBefore(proxies_[l], proxies_[r], axis); };
    // Things move little between steps, so last step's order is nearly sorted already;
    // when the set of colliders changed a lot the insertion sort gives up early.
    bool sorted = false;
    if (order_.size() == n && axis == sweepAxis_) {
        std::size_t budget = 8 * n;
        sorted = true;
        for (std::size_t i = 1; i < n && sorted; ++i) {
            std::size_t v = order_[i], j = i;
            for (; j > 0 && before(v, order_[j - 1]); --j) order_[j] = order_[j - 1];
            order_[j] = v;
            const std::size_t moved = i - j;
            sorted = moved <= budget;
            budget -= std::min(budget, moved);
        }
    }
    if (!sorted) {
        order_.resize(n);
        for (std::size_t i = 0; i < n; ++i) order_[i] = i;
        std::sort(order_.begin(), order_.end(), before);
        sweepAxis_ = axis;
    }

    // Bodies and static colliders wait in separate lists: a static collider entering the
    // sweep meets only the bodies, so static pairs cost nothing. The static list is
    // trimmed only when a body walks it, which keeps the sweep linear in its length.
    std::vector<std::size_t> bodies, statics;
    auto overlapsOther = [&](const Proxy& p, const Proxy& q) {
        return p.min.x <= q.max.x && q.min.x <= p.max.x && p.min.y <= q.max.y && q.min.y <= p.max.y && p.min.z <= q.max.z &&
               q.min.z <= p.max.z;
    };
    for (std::size_t idx : order_) {
        const Proxy& p = proxies_[idx];
        const float lo = p.min[axis];
        std::erase_if(bodies, [&](std::size_t k) { return proxies_[k].max[axis] < lo; });
        for (std::size_t k : bodies) {
            const Proxy& q = proxies_[k];
            if (p.body && q.body == p.body)
                continue;  // colliders of one body never meet each other
            if (overlapsOther(p, q))
                narrow(p, q);
        }
        if (p.body) {
            std::size_t kept = 0;
            for (std::size_t s = 0; s < statics.size(); ++s) {
                std::size_t k = statics[s];
                if (proxies_[k].max[axis] < lo)
                    continue;
                statics[kept++] = k;
                if (overlapsOther(p, proxies_[k]))
                    narrow(p, proxies_[k]);
            }
            statics.resize(kept);
            bodies.push_back(idx);
        } else {
            statics.push_back(idx);
        }
    }
}

void Physics::narrow(const Proxy& p, const Proxy& q) {
    // Kinematic and static solids pass through each other quietly: no test for them.
    if (!p.trigger && !q.trigger && !(p.body && !p.body->isKinematic) && !(q.body && !q.body->isKinematic))
        return;
    const Proxy& a = p.serial < q.serial ? p : q;
    const Proxy& b = &a == &p ? q : p;
    ++narrowTests_;
    // A trigger pair asks only whether the boxes overlap: when the centre of one lies
    // inside the other they do (a body driving through a zone), and the full test with
    // its depth and normal is left to solids.
    if ((a.trigger || b.trigger) && (a.box.holdsWellInside(b.box.center) || b.box.holdsWellInside(a.box.center))) {
        overlaps_.push_back({&a, &b, BoxContact{std::numeric_limits<float>::min(), Vector3::up()}});
        return;
    }
    if (auto c = testBoxes(a.box, b.box, kContactSkin))
        overlaps_.push_back({&a, &b, *c});
}

Physics::Pending Physics::pending(ContactEvent::Kind kind, Collider& a, Collider& b) const {
    Pending e{kind, keyOf(a, b), Ref<Collider>(&a), Ref<Collider>(&b), {}, {}, {}};
    if (kind == ContactEvent::Kind::Collision) {
        OrientedBox ba = a.worldBox(), bb = b.worldBox();
        Vector3 onA = ba.closestPoint(bb.center);
        Vector3 onB = bb.closestPoint(onA);
        e.point = (onA + onB) * 0.5f;
        if (Rigidbody* r = a.attachedRigidbody())
            e.velocityA = r->velocity;
        if (Rigidbody* r = b.attachedRigidbody())
            e.velocityB = r->velocity;
    }
    return e;
}

bool Physics::stayHeard(Pair& p) const {
    if (onContact)
        return true;  // the observer hears every event
    const std::uint64_t now = engine_.arrangement();
    if (p.heardIn != now) {
        // Whether a behaviour of either side (its object, or its body's) handles stays;
        // the answer holds while nothing is added, removed or switched.
        auto listens = [](const Collider& c) {
            auto on = [](const GameObject& g) {
                for (const auto& comp : g.components())
                    if (comp->hooks() & detail::kHasTriggerStay)
                        return true;
                return false;
            };
            const Rigidbody* body = c.attachedRigidbody();
            return on(c.gameObject()) || (body && on(body->gameObject()));
        };
        const Collider* a = p.a.get();
        const Collider* b = p.b.get();
        p.heard = (a && listens(*a)) || (b && listens(*b));
        p.heardIn = now;
    }
    return p.heard;
}

void Physics::updatePairs(std::vector<Pending>& events) {
    std::vector<const Overlap*> solids;
    for (const Overlap& o : overlaps_) {
        const Proxy& pa = *o.a;
        const Proxy& pb = *o.b;
        const bool trigger = pa.trigger || pb.trigger;
        const PairKey key{pa.serial, pb.serial};
        auto it = pairs_.find(key);
        bool continuing = it != pairs_.end() && pairLive(it->second) && it->second.trigger == trigger;
        // Triggers need a true overlap; solids already touching may rest within the skin.
        if (o.contact.depth <= 0 && (trigger || !continuing))
            continue;
        if (continuing) {
            it->second.seenStep = step_;
            it->second.reported = false;
            if (trigger && stayHeard(it->second))
                events.push_back(pending(ContactEvent::Kind::Stay, *pa.collider, *pb.collider));
        } else {
            Pair p{Ref<Collider>(pa.collider),
                   Ref<Collider>(pb.collider),
                   pa.collider->enableCount(),
                   pb.collider->enableCount(),
                   trigger,
                   false,
                   step_};
            pairs_[key] = p;
            events.push_back(
                pending(trigger ? ContactEvent::Kind::Enter : ContactEvent::Kind::Collision, *pa.collider, *pb.collider));
        }
        if (!trigger && o.contact.depth > 0)
            solids.push_back(&o);
    }

    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& p = it->second;
        if (p.seenStep == step_) {
            ++it;
            continue;
        }
        if (!pairLive(p)) {
            it = pairs_.erase(it);  // a side dropped out: no exit
            continue;
        }
        if (p.reported && p.trigger) {
            p.seenStep = step_;
            if (stayHeard(p))
                events.push_back(pending(ContactEvent::Kind::Stay, *p.a, *p.b));
            ++it;
            continue;
        }
        if (p.trigger)
            events.push_back(pending(ContactEvent::Kind::Exit, *p.a, *p.b));
        it = pairs_.erase(it);
    }

    // Pushes apart in the order a sweep over every collider meets the pairs (the order
    // matters when a body touches several solids): the swept pairs come in it already,
    // the pairs with still colliders are put in their places.
    if (stillMet_) {
        const int axis = pairAxis_;
        auto before = [axis](const Proxy* l, const Proxy* r) { return sweptBefore(*l, *r, axis); };
        auto ranked = [&](const Overlap* o) { return before(o->a, o->b) ? std::pair{o->b, o->a} : std::pair{o->a, o->b}; };
        // By where the later of the two starts, a body met before a still collider, then
        // by where the earlier one starts.
        std::sort(solids.begin(), solids.end(), [&](const Overlap* l, const Overlap* r) {
            auto [lLate, lEarly] = ranked(l);
            auto [rLate, rEarly] = ranked(r);
            if (lLate != rLate)
                return before(lLate, rLate);
            if ((lEarly->body != nullptr) != (rEarly->body != nullptr))
                return lEarly->body != nullptr;
            return before(lEarly, rEarly);
        });
    }
    for (const Overlap* o : solids) separate(*o->a->collider, *o->b->collider);
    // One event a pair at most, so ordering by pair is a total order; pairs met in the
    // same order as the last step often come sorted already.
    auto byPair = [](const Pending& l, const Pending& r) { return l.key < r.key; };
    if (!std::is_sorted(events.begin(), events.end(), byPair))
        std::sort(events.begin(), events.end(), byPair);
}

void Physics::separate(Collider& a, Collider& b) {
    // Boxes read again: an earlier contact this step may already have moved a body.
    auto contact = testBoxes(a.worldBox(), b.worldBox());
    if (!contact || contact->depth <= 0)
        return;
    Rigidbody* ra = a.attachedRigidbody();
    Rigidbody* rb = b.attachedRigidbody();
    const float wa = ra && ra->movable() ? 1.0f / ra->effectiveMass() : 0.0f;
    const float wb = rb && rb->movable() ? 1.0f / rb->effectiveMass() : 0.0f;
    if (wa + wb <= 0)
        return;
    const Vector3 n = contact->normal;  // from a towards b
    const float depth = contact->depth;
    if (wa > 0) {
        Transform& t = ra->transform();
        t.setPosition(t.position() - n * (depth * wa / (wa + wb)));
        float into = Vector3::dot(ra->velocity, n);
        if (into > 0)
            ra->velocity -= n * into;
    }
    if (wb > 0) {
        Transform& t = rb->transform();
        t.setPosition(t.position() + n * (depth * wb / (wa + wb)));
        float into = Vector3::dot(rb->velocity, n);
        if (into < 0)
            rb->velocity -= n * into;
    }
}

void Physics::deliver(const Pending& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    // A hook earlier in this step may have switched a side off; it has left the pair.
    if (!a || !b || !live(*a) || !live(*b))
        return;
    if (e.kind == ContactEvent::Kind::Collision) {
        Collision toA{Ref<Collider>(b), Ref<GameObject>(&b->gameObject()), Ref<Rigidbody>(b->attachedRigidbody()), e.point,
                      e.velocityB - e.velocityA};
        Collision toB{Ref<Collider>(a), Ref<GameObject>(&a->gameObject()), Ref<Rigidbody>(a->attachedRigidbody()), e.point,
                      e.velocityA - e.velocityB};
        deliverSide(e.kind, *a, *b, &toA);
        if ((a = e.a.get()) && (b = e.b.get()))
            deliverSide(e.kind, *b, *a, &toB);
    } else {
        deliverSide(e.kind, *a, *b, nullptr);
        if ((a = e.a.get()) && (b = e.b.get()))
            deliverSide(e.kind, *b, *a, nullptr);
    }
    if (onContact)
        engine_.guard(nullptr, "physics contact observer", [&] { onContact(ContactEvent{e.kind, e.a, e.b}); });
}

namespace {
std::uint8_t hookOf(ContactEvent::Kind kind) {
    switch (kind) {
        case ContactEvent::Kind::Enter:
            return detail::kHasTriggerEnter;
        case ContactEvent::Kind::Stay:
            return detail::kHasTriggerStay;
        case ContactEvent::Kind::Exit:
            return detail::kHasTriggerExit;
        case ContactEvent::Kind::Collision:
            return detail::kHasCollisionEnter;
    }
    return 0;
}
}  // namespace

void Physics::deliverSide(ContactEvent::Kind kind, Collider& self, Collider& other, const Collision* collision) {
    // Every behaviour whose type overrides the hook hears it, enabled or not, so that a
    // script can switch itself on in answer to a contact; the body's object hears about
    // its child colliders too. Types that do not override it are passed over unasked
    // (their hook would do nothing), so a stay with no listener costs no call at all.
    const std::uint8_t hook = hookOf(kind);
    std::vector<Ref<Behaviour>> targets;  // allocates only when someone listens
    auto collect = [&targets, hook](GameObject& g) {
        for (const auto& c : g.components())
            if (c->hooks() & hook)
                targets.emplace_back(static_cast<Behaviour*>(c.get()));  // only behaviours have hook bits
    };
    collect(self.gameObject());
    if (Rigidbody* body = self.attachedRigidbody(); body && &body->gameObject() != &self.gameObject())
        collect(body->gameObject());

    Ref<Collider> otherRef(&other);
    for (const Ref<Behaviour>& t : targets) {
        Behaviour* b = t.get();
        Collider* o = otherRef.get();
        if (!b || !o)
            continue;
        switch (kind) {
            case ContactEvent::Kind::Enter:
                engine_.guard(b, "onTriggerEnter", [&] { b->onTriggerEnter(*o); });
                break;
            case ContactEvent::Kind::Stay:
                engine_.guard(b, "onTriggerStay", [&] { b->onTriggerStay(*o); });
                break;
            case ContactEvent::Kind::Exit:
                engine_.guard(b, "onTriggerExit", [&] { b->onTriggerExit(*o); });
                break;
            case ContactEvent::Kind::Collision:
                engine_.guard(b, "onCollisionEnter", [&] { b->onCollisionEnter(*collision); });
                break;
        }
    }
}

// ---- contacts reported directly ----

void Physics::reportTriggerEnter(Collider& a, Collider& b) {
    if (&a == &b || !live(a) || !live(b)) {
        engine_.log().warning("physics: reportTriggerEnter needs two different live colliders (" + a.gameObject().path() + ", " +
                              b.gameObject().path() + ")");
        return;
    }
    const PairKey key = keyOf(a, b);
    Collider& lo = detail::serialOf(a) < detail::serialOf(b) ? a : b;
    Collider& hi = &lo == &a ? b : a;
    pairs_[key] = Pair{Ref<Collider>(&lo), Ref<Collider>(&hi), lo.enableCount(), hi.enableCount(), true, true, step_};
    deliver(pending(ContactEvent::Kind::Enter, a, b));
}

void Physics::reportTriggerExit(Collider& a, Collider& b) {
    if (&a == &b || !live(a) || !live(b)) {
        engine_.log().warning("physics: reportTriggerExit needs two different live colliders (" + a.gameObject().path() + ", " +
                              b.gameObject().path() + ")");
        return;
    }
    pairs_.erase(keyOf(a, b));
    deliver(pending(ContactEvent::Kind::Exit, a, b));
}

void Physics::reportCollision(Collider& a, Collider& b) {
    if (&a == &b || !live(a) || !live(b)) {
        engine_.log().warning("physics: reportCollision needs two different live colliders (" + a.gameObject().path() + ", " +
                              b.gameObject().path() + ")");
        return;
    }
    const PairKey key = keyOf(a, b);
    Collider& lo = detail::serialOf(a) < detail::serialOf(b) ? a : b;
    Collider& hi = &lo == &a ? b : a;
    pairs_[key] = Pair{Ref<Collider>(&lo), Ref<Collider>(&hi), lo.enableCount(), hi.enableCount(), false, true, step_};
    deliver(pending(ContactEvent::Kind::Collision, a, b));
}

bool Physics::overlapping(const Collider& a, const Collider& b) const {
    auto it = pairs_.find(keyOf(a, b));
    return it != pairs_.end() && pairLive(it->second);
}

}  // namespace engine
