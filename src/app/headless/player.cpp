/*
 * Acts on the running game as a player would: it moves the bus into and out of triggers, drives
 * it, presses keys and pointer, and records objects to CSV. Actions that take game time run frames
 * through the frame_ callback, so they return only once those frames are over. The handler that
 * the constructor puts on the physics links the parts: it traces contacts, sets seen_ for waitFor
 * and counts the bus's collisions. enter and leave work as a pair through entries_, which keeps
 * where the bus stood.
 */
#include "app/headless/player.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/components/collider.h"
#include "platform/components/physics.h"
#include "platform/components/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

#include "app/game/game_keys.h"

namespace app::headless {

using engine::Collider;
using engine::ContactEvent;

namespace {
std::string pathOf(const engine::Ref<Collider>& c) {
    // The collider may have been destroyed by the time its contact is traced, so the Ref is
    // checked first.
    Collider* p = c.get();
    return p ? p->gameObject().path() : "(gone)";
}
}  // namespace

// frame and trace are moved into the members, so the autopilot is given frame_ and trace_; the
// parameters no longer hold the callbacks by then.
Player::Player(engine::Engine& engine, double framesPerSecond, std::function<void()> frame,
               std::function<void(const std::string&)> trace)
    : engine_(engine),
      framesPerSecond_(framesPerSecond),
      frame_(std::move(frame)),
      trace_(std::move(trace)),
      keys_(engine, gameKeyBindings()),
      autopilot_(engine, framesPerSecond, frame_, trace_) {
    // What the window answers itself (its horn sound, its help screen) has no sound or
    // screen here: the trace says it happened.
    keys_.onFrontEndAction = [this](engine::KeyAction a) {
        trace_(a == engine::KeyAction::Horn ? "horn (the window's own sound)" : "key help (the window's help screen)");
    };
    auto* physics = engine_.system<engine::Physics>();
    if (!physics)
        return;
    // The handler already in place is kept and called first, so others who listen to contacts
    // still hear them. The destructor puts it back, because the new one captures this and must not
    // outlive the player.
    previous_ = physics->onContact;
    physics->onContact = [this](const ContactEvent& e) {
        if (previous_)
            previous_(e);
        // Stay is left out of the trace because it would repeat for as long as two colliders
        // overlap.
        if (e.kind != ContactEvent::Kind::Stay)
            trace_(fmt::format("contact {} {} {}", engine::contactKindName(e.kind), pathOf(e.a), pathOf(e.b)));
        if (watch_ && watch_(e))
            seen_ = true;
        countContact(e);
    };
}

void Player::countContact(const ContactEvent& e) {
    if (e.kind != ContactEvent::Kind::Collision)
        return;
    // The count belongs to one loaded scene. It is cleared at the first collision reported after
    // the number of scene loads has changed.
    if (contactLoads_ != engine_.sceneLoads()) {
        contactLoads_ = engine_.sceneLoads();
        contacts_ = 0;
        lastContact_.clear();
    }
    engine::GameObject* bus = engine_.findWithTag("Player");
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!bus || !a || !b)
        return;
    // Either side of the event may be the bus, so other is picked from the opposite side. A hit
    // between two parts of the bus does not count, nor does one with a trigger, an inactive object
    // or anything with a rigidbody; what remains is fixed, solid scenery.
    Collider* other = isBusSide(*a, *bus) ? b : isBusSide(*b, *bus) ? a : nullptr;
    if (!other || isBusSide(*other, *bus) || other->isTrigger || other->attachedRigidbody() ||
        !other->gameObject().activeInHierarchy())
        return;
    ++contacts_;
    lastContact_ = other->gameObject().path();
}

Player::~Player() {
    stopRecordings();
    if (auto* physics = engine_.system<engine::Physics>())
        physics->onContact = previous_;
}

engine::GameObject& Player::bus() const {
    // The bus is looked up on each call and not kept, since a scene load can replace it.
    engine::GameObject* bus = engine_.findWithTag("Player");
    if (!bus)
        throw LookupFailure("there is no bus: no object active in the hierarchy is tagged \"Player\"");
    return *bus;
}

Collider& Player::busCollider(engine::GameObject& bus) const {
    Collider* c = bus.getComponent<Collider>();
    // The bus's own collider comes first; one on a child object is used only when it has none.
    if (!c)
        c = bus.getComponentInChildren<Collider>();
    if (!c)
        throw LookupFailure(fmt::format("the bus {} has no collider", bus.path()));
    return *c;
}

Collider& Player::triggerOf(const std::string& written, const Resolved& target) const {
    // A component named by the target is used if it is a trigger. Otherwise the first trigger
    // collider on the same object serves.
    if (auto* c = dynamic_cast<Collider*>(target.component); c && c->isTrigger)
        return *c;
    for (Collider* c : target.object->getComponents<Collider>())
        if (c->isTrigger)
            return *c;
    throw LookupFailure(fmt::format("{} has no trigger collider", Lookup::describe(written, target)));
}

bool Player::isBusSide(const Collider& c, const engine::GameObject& bus) const {
    const engine::GameObject& g = c.gameObject();
    // Colliders may sit on child objects, so a part below the bus in the hierarchy counts as the
    // bus.
    return &g == &bus || g.transform().isChildOf(bus.transform());
}

bool Player::waitFor(int kind, engine::GameObject& bus, Collider& trigger) {
    // Frames run while this waits and may destroy either object. The Refs let the watcher notice
    // that and answer false, where plain references would dangle.
    engine::Ref<engine::GameObject> busRef(bus);
    engine::Ref<Collider> triggerRef(trigger);
    seen_ = false;
    watch_ = [this, kind, busRef, triggerRef](const ContactEvent& e) {
        if (static_cast<int>(e.kind) != kind)
            return false;
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        engine::GameObject* bus = busRef.get();
        Collider* trig = triggerRef.get();
        if (!a || !b || !bus || !trig)
            return false;
        return (a == trig && isBusSide(*b, *bus)) || (b == trig && isBusSide(*a, *bus));
    };
    // Clears watch_ on every way out, also when frame_ throws, so that no later contact is tested
    // against this wait.
    struct Unwatch {
        std::function<bool(const ContactEvent&)>& watch;
        ~Unwatch() { watch = nullptr; }
    } unwatch{watch_};
    // At 60 frames per second this allows 60 frames; at 0.4 the rounding gives 0, and max still
    // grants one. The loop ends early once the contact is seen.
    const long long limit = std::max(1LL, std::llround(framesPerSecond_));  // one second
    for (long long i = 0; i < limit && !seen_; ++i) frame_();
    return seen_;
}

PlayerOutcome Player::enter(const std::string& written, const Resolved& target) {
    auto* physics = engine_.system<engine::Physics>();
    if (!physics)
        throw ScenarioError("enter needs the physics, and this game has none");
    engine::GameObject& b = bus();
    Collider& mine = busCollider(b);
    Collider& trigger = triggerOf(written, target);
    // Asked before the move, because afterwards the bus overlaps the trigger in any case. It
    // serves only to explain a missing entry.
    bool inside = physics->overlapping(mine, trigger);

    engine::Transform& t = b.transform();
    engine::Vector3 before = t.position();
    // Keeps one entry for each target, so entering twice remembers the later starting position.
    // Entries whose target is gone are dropped on the way.
    std::erase_if(entries_, [&](const Entry& e) { return e.target.get() == target.object || !e.target; });
    entries_.push_back({engine::Ref<engine::GameObject>(target.object), engine::Ref<engine::GameObject>(b), before});
    // Moves by the distance between the collider centres, as the bus's origin need not be its
    // collider's centre: with the origin at 0,0,0, its collider at 0,1,0 and the trigger at
    // 10,1,5, the bus goes to 10,0,5.
    t.setPosition(before + (trigger.worldCenter() - mine.worldCenter()));
    trace_(fmt::format("enter {} (bus {} moved to the centre of {})", written, b.path(), trigger.gameObject().path()));

    PlayerOutcome o;
    if (waitFor(static_cast<int>(ContactEvent::Kind::Enter), b, trigger))
        return o;
    o.ok = false;
    o.expected = fmt::format("the bus to enter {} within 1 s", written);
    if (inside)
        o.got = "no entry (the bus was inside already)";
    else if (engine_.time().timeScale <= 0)
        o.got = "no entry (the time scale is 0, so the physics stands still)";
    else
        o.got = "no entry";
    return o;
}

PlayerOutcome Player::leave(const std::string& written, const Resolved& target) {
    if (!engine_.system<engine::Physics>())
        throw ScenarioError("leave needs the physics, and this game has none");
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.target.get() == target.object; });
    if (it == entries_.end())
        throw ScenarioError(fmt::format("leave {} comes without an enter {} before it", written, written));
    // Takes the bus remembered by enter, not the one tagged now. The values are copied out before
    // erase, which invalidates it, and the entry is used up even if the steps below fail.
    engine::GameObject* b = it->bus.get();
    engine::Vector3 back = it->position;
    entries_.erase(it);
    if (!b)
        throw LookupFailure(fmt::format("the bus that entered {} is gone", written));
    Collider& trigger = triggerOf(written, target);
    b->transform().setPosition(back);
    trace_(fmt::format("leave {} (bus {} moved back)", written, b->path()));

    PlayerOutcome o;
    if (waitFor(static_cast<int>(ContactEvent::Kind::Exit), *b, trigger))
        return o;
    o.ok = false;
    o.expected = fmt::format("the bus to leave {} within 1 s", written);
    o.got = engine_.time().timeScale <= 0 ? "no exit (the time scale is 0, so the physics stands still)" : "no exit";
    return o;
}

void Player::touch(const std::string& written, const Resolved& target) {
    auto* physics = engine_.system<engine::Physics>();
    if (!physics)
        throw ScenarioError("touch needs the physics, and this game has none");
    engine::GameObject& b = bus();
    Collider& mine = busCollider(b);
    Collider* other = dynamic_cast<Collider*>(target.component);
    if (!other)
        other = target.object->getComponent<Collider>();
    if (!other)
        throw LookupFailure(fmt::format("{} has no collider", Lookup::describe(written, target)));
    trace_(fmt::format("touch {} (bus {})", written, b.path()));
    // Reports a collision directly to the physics; the bus is not moved and no frame is run here.
    physics->reportCollision(mine, *other);
}

PlayerOutcome Player::drive(const DriveInputs& inputs, double seconds) {
    engine::GameObject& b = bus();
    auto* controller = b.getComponent<engine::VehicleController>();
    if (!controller)
        controller = b.getComponentInChildren<engine::VehicleController>();
    if (!controller)
        throw LookupFailure(fmt::format("drive: no vehicle controller on the bus {}", b.path()));
    trace_(fmt::format("drive throttle {} brake {} steer {} handbrake {} for {} s", numberText(inputs.throttle),
                       numberText(inputs.brake), numberText(inputs.steer), numberText(inputs.handbrake), numberText(seconds)));
    // The frames below may destroy the controller, so from here on it is reached through this Ref.
    engine::Ref<engine::VehicleController> ref(controller);
    // Held as the player's controls are, for every physics step of those frames.
    controller->holdInputs(inputs.throttle, inputs.brake, inputs.steer, inputs.handbrake);
    // 2.5 s at 60 frames per second gives 150 frames. The loop stops early if the controller
    // disappears.
    const long long frames = std::llround(seconds * framesPerSecond_);
    for (long long i = 0; i < frames && ref; ++i) frame_();
    if (auto* c = ref.get())
        c->releaseHeldInputs();
    PlayerOutcome o;
    // Losing the controller is returned as a failed outcome and not thrown, unlike a bus that had
    // none to begin with.
    if (!ref) {
        o.ok = false;
        o.expected = fmt::format("the bus to drive for {} s", numberText(seconds));
        o.got = "its vehicle controller was destroyed on the way";
    }
    return o;
}

// ---------------------------------------------------------------- keys and pointer

void Player::keyDown(engine::Key key) {
    // The device is noted and the key marked as pressed before the bindings run, so an action they
    // start already finds both in the input state.
    engine_.input().noteDevice(engine::InputDevice::Keyboard);
    engine_.input().press(key);
    keys_.keyDown(key);
}

void Player::keyUp(engine::Key key) {
    engine_.input().release(key);
}

engine::Pointer::Press Player::pointerDown(engine::Vector2 at) {
    // The pointer is moved to the spot first, so the press lands where it already is.
    pointer_.move(engine_, at, kScreenSize);
    return pointer_.down(engine_, at, kScreenSize);
}

engine::Selectable* Player::pointerUp(engine::Vector2 at) {
    return pointer_.up(engine_, at, kScreenSize);
}

void Player::beforeFrame() {
    pad_.update(padState_);
    keys_.drive();
}

// ---------------------------------------------------------------- recordings

bool Player::record(const std::string& written, const Resolved& target, long long everyFrames, const std::filesystem::path& file,
                    std::string& error) {
    auto r = std::make_unique<Recording>();
    r->written = written;
    r->target = engine::Ref<engine::GameObject>(target.object);
    // Zero or a negative interval becomes 1, which writes a row after every frame.
    r->everyFrames = std::max(1LL, everyFrames);
    r->file = file;
    r->out.open(file, std::ios::binary | std::ios::trunc);
    if (!r->out) {
        error = "cannot open it for writing";
        return false;
    }
    r->out << "time,x,y,z,heading,speed_ms,speed_kmh\n";
    writeRow(*r);  // where it is now
    // The row just written is the starting point, so the next one is due a full interval later.
    r->framesToNext = r->everyFrames;
    trace_(fmt::format("record {} to {}", written, inQuotes(file.string())));
    recordings_.push_back(std::move(r));
    return true;
}

void Player::writeRow(Recording& r) {
    engine::GameObject* g = r.target.get();
    if (!g)
        return;
    const engine::Transform& t = g->transform();
    const engine::Vector3 p = t.position();
    const engine::Vector3 f = t.forward();
    // Measured from +z towards +x, in degrees: a forward of 0,0,1 gives 0 and 1,0,0 gives 90. For
    // -1,0,0 atan2 gives -90, which becomes 270.
    double heading = std::atan2(f.x, f.z) * 180.0 / engine::kPi;
    if (heading < 0)
        heading += 360;
    const double now = engine_.time().unscaledTime;
    // A body's own velocity; anything else by how far it went since the last row.
    double speed = 0;
    if (auto* body = g->getComponent<engine::Rigidbody>())
        speed = body->velocity.magnitude();
    else if (r.started && now > r.lastTime)
        speed = (p - r.last).magnitude() / (now - r.lastTime);
    r.last = p;
    r.lastTime = now;
    r.started = true;
    r.out << fmt::format("{:.3f},{:.4f},{:.4f},{:.4f},{:.2f},{:.3f},{:.2f}\n", now, p.x, p.y, p.z, heading, speed, speed * 3.6);
    // Each row is flushed at once so that a write error shows up with the row that caused it.
    // failure_ keeps the first message.
    if (!r.out.flush() && failure_.empty()) {
        failure_ = fmt::format("cannot write the record {}", inQuotes(r.file.string()));
        r.out.close();
    }
}

void Player::afterFrame() {
    for (auto& r : recordings_) {
        if (!r->out.is_open())
            continue;
        // A recording whose target is gone is closed but stays in the list; the is_open test above
        // then skips it in later frames.
        if (!r->target) {
            trace_(fmt::format("record {}: the target is gone, the recording ends", r->written));
            r->out.close();
            continue;
        }
        // Counts down to the next row: with everyFrames 3 the counter goes 2, 1, 0 and the row is
        // written in the third frame.
        if (--r->framesToNext > 0)
            continue;
        r->framesToNext = r->everyFrames;
        writeRow(*r);
    }
}

void Player::stopRecordings() {
    for (auto& r : recordings_)
        if (r->out.is_open())
            r->out.close();
    recordings_.clear();
}

}  // namespace app::headless
