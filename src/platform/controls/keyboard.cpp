/*
 * Turns key presses into actions and held keys into driving input. keyDown() finds the bindings of
 * a key and perform() starts from an action, but both look for a live script handler in
 * KeyHandlers before act() does the built-in thing. drive() is a separate path, run each frame,
 * that merges the held keys with the pad's last values and passes them to the player's bus. A
 * focused input field cuts across all three: it blocks driving and lets only menu actions through.
 */
#include "platform/controls/keyboard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {

namespace {

// Lower case without blanks: "Left Shift" and "leftshift" are one name.
std::string folded(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What people call keys whose engine names are long.
constexpr std::array<std::pair<std::string_view, Key>, 14> kAliases{{
    {"up", Key::UpArrow},
    {"down", Key::DownArrow},
    {"left", Key::LeftArrow},
    {"right", Key::RightArrow},
    {"enter", Key::Return},
    {"esc", Key::Escape},
    {"shift", Key::LeftShift},
    {"lshift", Key::LeftShift},
    {"rshift", Key::RightShift},
    {"spacebar", Key::Space},
    {"uparrow", Key::UpArrow},
    {"downarrow", Key::DownArrow},
    {"leftarrow", Key::LeftArrow},
    {"rightarrow", Key::RightArrow},
}};

// A disabled script isn't live, but its entries stay in the tables and count again once it is
// enabled.
bool scriptLive(const Ref<Behaviour>& script) {
    Behaviour* b = script.get();
    return b && b->isActiveAndEnabled();
}

// These still act while a text field has the focus; other actions are held back so that typing a
// letter doesn't also set them off.
bool menuKey(KeyAction a) {
    return a == KeyAction::Submit || a == KeyAction::NextSelectable || a == KeyAction::PreviousSelectable ||
           a == KeyAction::Help || a == KeyAction::Pause;
}

}  // namespace

Key keyFromLabel(std::string_view label) {
    const std::string name = folded(label);
    if (name.empty())
        return Key::None;
    // "7" becomes Alpha0 + 7, which relies on the ten digit keys standing in a row in the enum.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (name[0] - '0'));
    for (const auto& [alias, key] : kAliases)
        if (alias == name)
            return key;
    // The engine's own names come last, so an alias wins if both would match.
    for (std::size_t i = 1; i < static_cast<std::size_t>(Key::Count); ++i) {
        const Key k = static_cast<Key>(i);
        if (folded(Input::name(k)) == name)
            return k;
    }
    return Key::None;
}

std::string_view keyLabelsHint() {
    return "A to Z, 0 to 9, F1 to F12, Up, Down, Left, Right, Space, Tab, Enter, Escape, Backspace, Left Shift, Right Shift";
}

// Only key and action are compared; a binding's modifier plays no part here, unlike in
// KeyboardControls::keyDown().
bool held(std::span<const KeyBinding> bindings, const Input& input, KeyAction action) {
    for (const KeyBinding& b : bindings)
        if (b.action == action && input.getKey(b.key))
            return true;
    return false;
}

bool wentDown(std::span<const KeyBinding> bindings, const Input& input, KeyAction action) {
    for (const KeyBinding& b : bindings)
        if (b.action == action && input.getKeyDown(b.key))
            return true;
    return false;
}

DriveKeys driveKeys(std::span<const KeyBinding> bindings, const Input& input) {
    auto on = [&](KeyAction a) { return held(bindings, input, a) ? 1.0f : 0.0f; };
    DriveKeys d;
    d.throttle = on(KeyAction::Throttle);
    d.brake = on(KeyAction::Brake);
    // Right is positive, and holding both sides gives 1 - 1 = 0, straight ahead.
    d.steer = on(KeyAction::SteerRight) - on(KeyAction::SteerLeft);
    d.handbrake = on(KeyAction::Handbrake);
    return d;
}

KeyHandlers& KeyHandlers::current() {
    return Engine::current().local<KeyHandlers>();
}

void KeyHandlers::take(KeyAction action, Behaviour& owner, std::string what, std::function<void()> handler) {
    // Clears out destroyed owners along with this owner's older handler for the action. The new
    // entry goes to the back, where liveHandler() looks first: if A, then B, then A again take the
    // horn, A has it.
    std::erase_if(handlers_, [&](const Handler& h) { return !h.owner || (h.owner.get() == &owner && h.action == action); });
    handlers_.push_back({action, Ref<Behaviour>(owner), std::move(what), std::move(handler)});
}

void KeyHandlers::readsItself(Behaviour& reader, Key key, Key modifier) {
    std::erase_if(readers_, [&](const Reader& r) {
        return !r.reader || (r.reader.get() == &reader && r.key == key && r.modifier == modifier);
    });
    readers_.push_back({Ref<Behaviour>(reader), key, modifier});
}

const KeyHandlers::Handler* KeyHandlers::liveHandler(KeyAction action) const {
    // Walks from the newest entry back, so when the latest owner is disabled the one before it
    // takes over. The pointer returned is good only until handlers_ changes.
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
        if (it->action == action && scriptLive(it->owner))
            return &*it;
    return nullptr;
}

// The view points into the table's own string, so it must not be kept across a later take().
std::string_view KeyHandlers::handlerOf(KeyAction action) const {
    const Handler* h = liveHandler(action);
    return h ? std::string_view(h->what) : std::string_view();
}

// The modifier has to match exactly: a script that reads a key alone leaves the same key with
// Shift to the controls.
bool KeyHandlers::readByScript(Key key, Key modifier) const {
    for (const Reader& r : readers_)
        if (r.key == key && r.modifier == modifier && scriptLive(r.reader))
            return true;
    return false;
}

bool KeyHandlers::run(Engine& e, KeyAction action) {
    const Handler* h = liveHandler(action);
    if (!h)
        return false;
    // The handler may register or drop handlers: it runs from a copy.
    const Handler chosen = *h;
    e.guard(chosen.owner.get(), chosen.what, chosen.handler);
    // True means that a handler was found, not that it succeeded; callers then skip the built-in
    // action.
    return true;
}

// A selected field that can't be pressed gives null, so the keys go on playing as usual.
InputField* focusedInputField() {
    EventSystem* es = EventSystem::current();
    GameObject* g = es ? es->currentSelected() : nullptr;
    auto* f = g ? g->getComponent<InputField>() : nullptr;
    return f && f->isPressable() ? f : nullptr;
}

bool typeText(std::string_view utf8) {
    InputField* f = focusedInputField();
    Engine* e = Engine::currentOrNull();
    if (!f || !e)
        return false;
    e->guard(f, "onValueChanged", [&] { f->appendText(utf8); });
    return true;
}

bool backspace() {
    InputField* f = focusedInputField();
    Engine* e = Engine::currentOrNull();
    if (!f || !e)
        return false;
    e->guard(f, "onValueChanged", [&] { f->backspace(); });
    return true;
}

// The bindings are a view, not a copy, so the table behind them must live as long as the controls.
KeyboardControls::KeyboardControls(Engine& engine, std::span<const KeyBinding> bindings) : engine_(engine), bindings_(bindings) {}

void KeyboardControls::togglePause() {
    Time& t = engine_.time();
    if (!paused_) {
        // Keeps the speed the game was running at: paused at 0.5, it resumes at 0.5. A time scale
        // set by someone else during the pause is overwritten on resuming.
        savedTimeScale_ = t.timeScale;
        t.timeScale = 0;
        paused_ = true;
    } else {
        t.timeScale = savedTimeScale_;
        paused_ = false;
    }
}

void KeyboardControls::keyDown(Key k) {
    // Read once, before anything runs, so an action that moves the focus doesn't change how the
    // remaining bindings of this key are treated.
    const bool typing = focusedInputField() != nullptr;
    if (k == Key::Backspace && typing) {
        backspace();
        return;
    }
    const Input& input = engine_.input();
    KeyHandlers& handlers = engine_.local<KeyHandlers>();
    // The bindings with a held modifier win over the plain ones of the same key.
    bool withModifier = false;
    // A first pass over all bindings, since the second has to know beforehand whether the plain
    // ones are to be passed over.
    for (const KeyBinding& b : bindings_)
        withModifier = withModifier || (b.key == k && b.modifier != Key::None && input.getKey(b.modifier));
    for (const KeyBinding& b : bindings_) {
        if (b.key != k)
            continue;
        // With Shift held and the key bound both plainly and with Shift, only the Shift binding
        // passes. If no binding's modifier is held, only the plain ones do. The loop doesn't stop
        // at a match, so one key can run several actions.
        if (withModifier ? b.modifier == Key::None || !input.getKey(b.modifier) : b.modifier != Key::None)
            continue;
        if (typing && !menuKey(b.action))
            continue;
        if (handlers.readByScript(b.key, b.modifier))
            continue;
        if (handlers.run(engine_, b.action))
            continue;
        act(b.action);
    }
}

void KeyboardControls::perform(KeyAction action) {
    // No key is known here, so what scripts claimed through readsItself() isn't consulted, only
    // the handlers they took.
    if (focusedInputField() && !menuKey(action))
        return;
    if (engine_.local<KeyHandlers>().run(engine_, action))
        return;
    act(action);
}

void KeyboardControls::act(KeyAction action) {
    EventSystem* es = EventSystem::current();
    VehicleController* bus = VehicleController::activePlayerVehicle();
    switch (action) {
        case KeyAction::Lights:
            if (bus)
                engine_.guard(bus, "setLowBeam", [&] { bus->setLowBeam(!bus->lowBeamHeadlightsOn); });
            break;
        case KeyAction::IndicatorLeft:
            // The left key passes 2 and the right key 1, but the key of the side already showing
            // passes 0. Pressing the other side therefore switches over in one step.
            if (bus)
                engine_.guard(bus, "setIndicators",
                              [&] { bus->setIndicators(bus->indicatorsOn == IndicatorState::Left ? 0 : 2); });
            break;
        case KeyAction::IndicatorRight:
            if (bus)
                engine_.guard(bus, "setIndicators",
                              [&] { bus->setIndicators(bus->indicatorsOn == IndicatorState::Right ? 0 : 1); });
            break;
        case KeyAction::NextCamera:
            if (auto* rig = engine_.findObjectOfType<VehicleCamera>())
                engine_.guard(rig, "changeCamera", [&] { rig->changeCamera(); });
            break;
        case KeyAction::Pause:
            togglePause();
            break;
        case KeyAction::NextSelectable:
            if (es)
                es->navigate(NavDirection::Down);
            break;
        case KeyAction::PreviousSelectable:
            if (es)
                es->navigate(NavDirection::Up);
            break;
        case KeyAction::Submit:
            if (es)
                engine_.guard(es, "submit", [&] { es->submit(); });
            break;
        case KeyAction::Horn:
        case KeyAction::Help:
            if (onFrontEndAction)
                onFrontEndAction(action);
            break;
        // Doors ends up here as well, so that action has an effect only through a script's
        // handler.
        default:  // the driving keys act while held, in drive()
            break;
    }
}

void KeyboardControls::drive() {
    VehicleController* bus = VehicleController::activePlayerVehicle();
    if (!bus)
        return;
    // Empty inputs are sent rather than none, and the pad's pedals are left out along with the
    // keys.
    if (focusedInputField()) {
        bus->setKeyboardInputs({});
        return;
    }
    const DriveKeys keys = driveKeys(bindings_, engine_.input());
    DriveInputs in;
    in.throttle = std::max(keys.throttle, pad_.throttle);
    in.brake = std::max(keys.brake, pad_.brake);
    // A right key with the stick at -0.3 gives 1 - 0.3 = 0.7; with the stick at 0.5 the sum of 1.5
    // is cut to 1.
    in.steer = std::clamp(keys.steer + pad_.steer, -1.0f, 1.0f);
    in.handbrake = std::max(keys.handbrake, pad_.handbrake);
    bus->setKeyboardInputs(in);
}

}  // namespace engine
