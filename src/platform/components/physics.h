#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/components/collider.h"
#include "platform/components/collision.h"
#include "platform/components/rigidbody.h"
#include "platform/components/still_index.h"
#include "platform/core/engine.h"

namespace engine {

// How two oriented boxes meet, from the separating-axis test over their 15 axes.
struct BoxContact {
    // Overlap along the axis where it is least: above 0 the boxes overlap, at or below
    // 0 they are apart by at most the margin asked for.
    float depth = 0;
    Vector3 normal;  // unit, pointing from the first box towards the second
};
// Empty when some axis holds the boxes more than `margin` apart.
std::optional<BoxContact> testBoxes(const OrientedBox& a, const OrientedBox& b, float margin = 0);
inline bool boxesOverlap(const OrientedBox& a, const OrientedBox& b) {
    auto c = testBoxes(a, b);
    return c && c->depth > 0;
}

struct ContactEvent {
    enum class Kind { Enter, Stay, Exit, Collision };
    Kind kind = Kind::Enter;
    Ref<Collider> a;
    Ref<Collider> b;
};
const char* contactKindName(ContactEvent::Kind kind);

// Moves bodies and reports contacts, once per physics step.
//
// Each step integrates the bodies, then finds the overlapping pairs of live colliders
// (enabled, on objects active in the hierarchy) where at least one side has a body. Still
// colliders (no body, and unmoved since they came live or for kStillSteps steps) wait in a
// StillIndex and are looked up around each body; the rest (bodies, and colliders moved by
// scripts) go through a sort-and-sweep along the wider ground axis. So a world of still
// scenery costs nothing per step until something comes near it. A still collider leaves
// the index as soon as it or an ancestor moves (the engine's move watch tells), a body
// appears above it, it drops out, or its shape is written from outside. Only pairs that
// can give an event get the exact box test, in the order a sweep over every collider
// would meet them, so results do not depend on which colliders were indexed. Trigger
// pairs get enter, stay and exit; solid pairs with a non-kinematic side get a collision on
// the step they meet and are pushed apart; each event reaches only the behaviours whose
// type overrides its hook. A collider that drops out (disabled, deactivated, destroyed)
// leaves its pairs without an exit, so coming back gives a fresh enter.
class Physics : public System {
public:
    explicit Physics(Engine& engine);

    void fixedStep(double dt) override;

    // Colliders and bodies announce themselves when they come live; a collider going
    // offline or having its shape written says so too.
    void track(Collider& collider);
    void track(Rigidbody& body);
    void untrack(Collider& collider);
    void reshaped(Collider& collider);

    // Off, no collider is kept as still: every one is swept every step (the reference the
    // index is checked against). On by default.
    void setStillIndex(bool on);
    // Colliders waiting in the still index now.
    std::size_t stillCount() const { return index_.size(); }
    // Steps a collider that has moved must stay put before it is taken as still again.
    static constexpr std::uint32_t kStillSteps = 30;

    // Deliver events to both sides as if a step had found them (nothing moves). The
    // pair joins the contact set on enter and leaves it on exit; a reported trigger pair
    // gets stay events until it is reported out or its colliders truly part after
    // meeting. A reported collision counts as contact until the next step.
    void reportTriggerEnter(Collider& a, Collider& b);
    void reportTriggerExit(Collider& a, Collider& b);
    void reportCollision(Collider& a, Collider& b);
    // Whether the pair is in the current trigger/contact set.
    bool overlapping(const Collider& a, const Collider& b) const;

    // Every event delivered, after both sides have had it (the runner's trace).
    std::function<void(const ContactEvent&)> onContact;

    // Exact box tests run by the last step (for tests and benchmarks of the broad phase).
    std::size_t lastNarrowTests() const { return narrowTests_; }
    std::size_t pairCount() const { return pairs_.size(); }

    // How far apart touching solids may drift and still count as in contact.
    static constexpr float kContactSkin = 0.01f;

private:
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;

    struct Pair {
        Ref<Collider> a, b;  // a has the lower serial
        std::uint32_t enableA = 0, enableB = 0;
        bool trigger = false;
        bool reported = false;
        std::uint64_t seenStep = 0;
        bool heard = false;         // some behaviour of a side handles stays
        std::uint64_t heardIn = 0;  // the engine's arrangement `heard` was found in; 0: never
    };

    struct Proxy {
        Collider* collider = nullptr;
        Rigidbody* body = nullptr;
        OrientedBox box;
        Vector3 min, max;
        std::uint64_t serial = 0;
        bool trigger = false;
    };

    struct Pending {
        ContactEvent::Kind kind;
        PairKey key;
        Ref<Collider> a, b;
        Vector3 point;
        Vector3 velocityA, velocityB;
    };

    static PairKey keyOf(const Collider& a, const Collider& b);
    static bool live(const Collider& c) { return c.isActiveAndEnabled() && c.gameObject().activeInHierarchy(); }
    bool pairLive(const Pair& p) const;
    // Whether a stay of the pair would reach anyone; an unheard stay is not sent.
    bool stayHeard(Pair& p) const;

    // A collider swept every step, and how long it has stood still.
    struct Moving {
        Ref<Collider> collider;
        std::uint64_t version = 0;  // its transform's worldVersion when last seen
        std::uint32_t stillSteps = 0;
        bool fresh = true;  // just came live: taken as still at once
    };
    // A collider in the still index, by index id.
    struct Still {
        Ref<Collider> collider;
        Proxy proxy;
    };

    void integrate(float dt);
    void keepIndex();
    void buildProxies();
    void makeStill(Collider& c, const Proxy& p);
    void evict(Collider& c, bool keepTracking);
    void dropStill(StillIndex::Id id);
    void findOverlaps();
    void sweep(int axis);
    // The sweep's order: by where a proxy starts along the axis, then by serial.
    static bool sweptBefore(const Proxy& l, const Proxy& r, int axis);
    void narrow(const Proxy& a, const Proxy& b);
    void updatePairs(std::vector<Pending>& events);
    void separate(Collider& a, Collider& b);
    void deliver(const Pending& event);
    void deliverSide(ContactEvent::Kind kind, Collider& self, Collider& other, const Collision* collision);
    Pending pending(ContactEvent::Kind kind, Collider& a, Collider& b) const;

    Engine& engine_;
    std::vector<Moving> moving_;
    std::unordered_set<std::uint64_t> trackedColliders_;  // moving or still
    StillIndex index_;
    std::vector<Still> still_;
    double stillSum_[4] = {};  // x, z, x², z² of the still boxes' centres (the sweep's axis)
    bool stillOn_ = true;
    std::uint8_t watch_ = 0;  // the engine's move watch channel of this system
    std::vector<Ref<Transform>> moved_;
    std::vector<Ref<Rigidbody>> newBodies_;
    std::vector<Ref<Rigidbody>> bodies_;
    std::unordered_set<std::uint64_t> trackedBodies_;

    std::map<PairKey, Pair> pairs_;
    std::unordered_set<std::uint64_t> warnedPlacement_;
    std::uint64_t step_ = 0;

    // Scratch of one step.
    struct Overlap {
        const Proxy* a;  // the lower serial
        const Proxy* b;
        BoxContact contact;  // for a trigger pair only its depth's sign counts
    };
    std::vector<Proxy> proxies_;
    std::vector<std::size_t> order_;  // proxies by where they start along the sweep axis
    int sweepAxis_ = 0;
    int pairAxis_ = 0;       // the sweep axis of this step's pairs
    bool stillMet_ = false;  // whether bodies met still colliders this step
    std::vector<Overlap> overlaps_;
    std::vector<Pending> events_;
    std::size_t narrowTests_ = 0;
};

}  // namespace engine
