// A game pad as the front ends hand it to the game: its state each frame, turned into play.
#include "platform/controls/gamepad.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/components/components_register.h"
#include "platform/components/physics_register.h"
#include "platform/components/rigidbody.h"
#include "platform/controls/keyboard.h"
#include "platform/ui/ui_fixture.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_register.h"

using namespace engine;

namespace {

TEST(PadDeadZoneTest, TheDeadZoneIsCutOutAndTheRestOfTheTravelStillReachesFull) {
    struct Case {
        float in, out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // What lies past the zone is stretched over the full range: (0.575 - 0.15) / 0.85 = 0.5.
    // Values beyond 1 are held at 1 with their sign, while NaN and infinity count as a stick at
    // rest and not as full travel.
    const Case cases[] = {{0, 0},
                          {0.1f, 0},
                          {-0.15f, 0},
                          {0.575f, 0.5f},
                          {-0.575f, -0.5f},
                          {1, 1},
                          {-1, -1},
                          {2.5f, 1},
                          {-7, -1},
                          {nan, 0},
                          {std::numeric_limits<float>::infinity(), 0}};
    for (const Case& c : cases) EXPECT_NEAR(deadZoned(c.in, 0.15f), c.out, 1e-5f) << "from " << c.in;
}

// Takes the pad's actions over, as a level's controller does.
class PadActionTaker : public Behaviour {
public:
    std::vector<std::string>* heard = nullptr;
    void awake() override {
        KeyHandlers& keys = KeyHandlers::current();
        // Each handler keeps its own copy of the name, as the loop's variables are gone by the
        // time a button is pressed. The list pointer is read only at that moment, so the test may
        // set it after adding the component.
        for (auto [action, name] : {std::pair{KeyAction::Horn, "horn"}, std::pair{KeyAction::Doors, "doors"}})
            keys.take(action, *this, std::string("PadActionTaker.") + name,
                      [this, n = std::string(name)] { heard->push_back(n); });
    }
};

// Just enough keys to hold one beside the pad. Escape and Enter have no row here, yet East pauses
// and South presses a button: the pad's actions do not depend on the key bindings.
constexpr KeyBinding kPadTestKeys[] = {
    {Key::W, KeyAction::Throttle, "W", "throttle"},
    {Key::D, KeyAction::SteerRight, "D", "right"},
};

// Joins a pad to the keyboard controls over a menu of three buttons. Nothing is selected at the
// start and there is no bus, so a test chooses between menu and play by calling addBus() or not.
class PadTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        engine::registerPhysicsTypes(Registry::global());
        engine::registerComponentTypes(Registry::global());
        engine::registerVehicleTypes(Registry::global());
        UiTest::SetUp();
        installPhysics(e());
        keys = std::make_unique<KeyboardControls>(e(), kPadTestKeys);
        keys->onFrontEndAction = [this](KeyAction a) { frontEnd.push_back(a); };
        pad = std::make_unique<PadControls>(*keys);
        auto& root = canvas("Menu");
        top = &buttonAt(root, "Top", {500, 400});
        middle = &buttonAt(root, "Middle", {500, 250});
        bottom = &buttonAt(root, "Bottom", {500, 100});
        es = &object("EventSystem").addComponent<EventSystem>();
        frames(1);
    }
    void TearDown() override {
        // The pad works through the keyboard controls it was given, so it goes first, then the
        // controls, then the engine's side in the base class.
        pad.reset();
        keys.reset();
        UiTest::TearDown();
    }
    // An active player vehicle is what turns the pad from moving through the menu to driving. The
    // tests that need it call this before their first frame.
    VehicleController& addBus() {
        auto& g = object("Bus");
        g.addComponent<Rigidbody>();
        auto& bus = g.addComponent<VehicleController>();
        bus.startEngine();
        bus.makeActivePlayerVehicle();
        return bus;
    }
    // A frame as a front end runs it: the pad's state in, the controls onto the bus.
    void frame(const PadState& s) {
        // The pad's state has to be in before drive() puts pad and keys together, or the bus would
        // be driven by the state of the frame before.
        pad->update(s);
        keys->drive();
        frames(1);
    }
    // A button pressed for one frame, then let go.
    void tap(PadButton b) {
        PadState s;
        s.set(b);
        frame(s);
        // An empty state is a pad at rest. This second frame lets the button go, without which the
        // next tap of the same button would count as still held.
        frame({});
    }
    GameObject* selected() const { return es->currentSelected(); }

    std::unique_ptr<KeyboardControls> keys;
    std::unique_ptr<PadControls> pad;
    std::vector<KeyAction> frontEnd;
    Button *top = nullptr, *middle = nullptr, *bottom = nullptr;
    EventSystem* es = nullptr;
};

// The triggers are the pedals, the left stick the wheel, South the handbrake; the keyboard's
// keys still work beside them.
TEST_F(PadTest, TriggersAndTheStickDriveTheBus) {
    VehicleController& bus = addBus();
    struct Case {
        const char* what;
        float stickX, leftTrigger, rightTrigger;
        bool south;
        Key key;
        DriveInputs want;
    };
    auto inputs = [](float throttle, float brake, float steer, float handbrake) {
        DriveInputs d;
        d.throttle = throttle;
        d.brake = brake;
        d.steer = steer;
        d.handbrake = handbrake;
        return d;
    };
    // The triggers have a smaller rest than the stick: with 0.05 cut out, 0.525 gives 0.475 / 0.95
    // = 0.5. Keys and pad add up in steering, so D at 1 with the stick at -0.5 leaves 0.5. In the
    // throttle W keeps its full 1 beside a light trigger.
    const Case cases[] = {
        {"all at rest", 0, 0, 0, false, Key::None, inputs(0, 0, 0, 0)},
        {"right trigger", 0, 0, 1, false, Key::None, inputs(1, 0, 0, 0)},
        {"right trigger half way past its rest", 0, 0, 0.525f, false, Key::None, inputs(0.5f, 0, 0, 0)},
        {"right trigger resting loosely", 0, 0.04f, 0.04f, false, Key::None, inputs(0, 0, 0, 0)},
        {"left trigger (the brake, reversing when stopped)", 0, 1, 0, false, Key::None, inputs(0, 1, 0, 0)},
        {"stick inside the dead zone", 0.12f, 0, 0, false, Key::None, inputs(0, 0, 0, 0)},
        {"stick fully left", -1, 0, 0, false, Key::None, inputs(0, 0, -1, 0)},
        {"stick part way right", 0.575f, 0, 0, false, Key::None, inputs(0, 0, 0.5f, 0)},
        {"South held", 0, 0, 0, true, Key::None, inputs(0, 0, 0, 1)},
        {"W beside a light trigger", 0, 0, 0.3f, false, Key::W, inputs(1, 0, 0, 0)},
        {"D beside the stick left", -0.575f, 0, 0, false, Key::D, inputs(0, 0, 0.5f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.key != Key::None)
            e().input().press(c.key);
        PadState s;
        s.leftX = c.stickX;
        s.leftTrigger = c.leftTrigger;
        s.rightTrigger = c.rightTrigger;
        s.set(PadButton::South, c.south);
        for (int i = 0; i < 3; ++i) frame(s);  // a physics step or two
        const DriveInputs got = bus.inputs();
        EXPECT_NEAR(got.throttle, c.want.throttle, 1e-4f);
        EXPECT_NEAR(got.brake, c.want.brake, 1e-4f);
        EXPECT_NEAR(got.steer, c.want.steer, 1e-4f);
        EXPECT_NEAR(got.handbrake, c.want.handbrake, 1e-4f);
        // Keys stay down in the input until they are let go, so W would leak into the next row.
        // The pad needs no such step, since each row hands over its complete state.
        e().input().releaseAll();
    }
    // Unplugged with the trigger held: nothing stays pressed.
    PadState held;
    held.rightTrigger = 1;
    held.leftX = 1;
    frame(held);
    pad->release();
    // release() clears the pad's share, but the bus learns of it through the next drive(), so that
    // call has to follow before the inputs are checked.
    keys->drive();
    frames(3);
    EXPECT_EQ(bus.inputs().throttle, 0);
    EXPECT_EQ(bus.inputs().steer, 0);
}

// In play the buttons do the keyboard's actions, through a script's handler when one took
// the action over.
TEST_F(PadTest, ButtonsInPlayDoTheKeysActions) {
    VehicleController& bus = addBus();
    std::vector<std::string> heard;
    object("Level").addComponent<PadActionTaker>().heard = &heard;
    frames(1);
    tap(PadButton::East);
    tap(PadButton::West);
    EXPECT_EQ(heard, (std::vector<std::string>{"horn", "doors"}));
    struct Case {
        PadButton button;
        const char* what;
        std::function<bool()> happened;
    };
    // The rows run in order on one bus and build on each other: the right indicator replaces the
    // left one set just before. Help is alone in the front end's list because the script took the
    // horn and the doors. Start comes last, as it leaves the game paused.
    const Case cases[] = {
        {PadButton::North, "North turns the headlights on", [&] { return bus.lowBeamHeadlightsOn; }},
        {PadButton::DpadLeft, "the d-pad's left sets the left indicator",
         [&] { return bus.indicatorsOn == IndicatorState::Left; }},
        {PadButton::DpadRight, "and its right the right one", [&] { return bus.indicatorsOn == IndicatorState::Right; }},
        {PadButton::Back, "Back shows the help", [&] { return frontEnd == std::vector<KeyAction>{KeyAction::Help}; }},
        {PadButton::Start, "Start pauses", [&] { return keys->paused(); }},
    };
    for (const Case& c : cases) {
        tap(c.button);
        EXPECT_TRUE(c.happened()) << c.what;
    }
    // Held down, a button acts once.
    PadState s;
    // The first row left the headlights on, so this press turns them off, and it does so although
    // the game is paused by now.
    s.set(PadButton::North);
    for (int i = 0; i < 5; ++i) frame(s);
    EXPECT_FALSE(bus.lowBeamHeadlightsOn);
}

// Where there is no bus to drive, the pad moves through the menu: the d-pad and flicks of the
// stick step the selection, South presses it, East is the Escape key.
TEST_F(PadTest, InAMenuThePadMovesTheSelectionAndPressesIt) {
    int clicks = 0;
    middle->onClick.addListener([&] { ++clicks; });
    // This scene names no first selection, so the test sets the starting point itself.
    es->setSelected(Ref<GameObject>(&top->gameObject()));
    tap(PadButton::DpadDown);
    EXPECT_EQ(selected(), &middle->gameObject());
    tap(PadButton::DpadUp);
    EXPECT_EQ(selected(), &top->gameObject());
    // A flick steps once however long the stick is held over, and again once it came back.
    PadState down;
    down.leftY = 0.9f;
    for (int i = 0; i < 5; ++i) frame(down);
    EXPECT_EQ(selected(), &middle->gameObject());
    PadState partWay;
    // At 0.4 the stick has come back part of the way only. Without a separate zone for rearming, a
    // stick trembling around the threshold would step again and again.
    partWay.leftY = 0.4f;
    frame(partWay);
    frame(down);
    EXPECT_EQ(selected(), &middle->gameObject()) << "not back inside the rearm zone yet";
    frame({});
    frame(down);
    EXPECT_EQ(selected(), &bottom->gameObject());
    PadState up;
    // Negative is up on the stick's vertical axis, as positive was down above; the step goes from
    // the bottom button back to the middle one.
    up.leftY = -1;
    frame(up);
    frame({});
    EXPECT_EQ(selected(), &middle->gameObject());
    tap(PadButton::South);
    EXPECT_EQ(clicks, 1);
    tap(PadButton::East);
    EXPECT_TRUE(keys->paused()) << "East is the Escape key";
    tap(PadButton::East);
    EXPECT_FALSE(keys->paused());
}

// With the bus on the road South is the handbrake and East the horn, until the d-pad selects
// one of the screen's buttons: then South presses it and East leaves the buttons again.
TEST_F(PadTest, InPlayTheDpadReachesTheScreensButtons) {
    VehicleController& bus = addBus();
    int clicks = 0;
    // The test does not fix which button the d-pad reaches first, so all three count into the same
    // number.
    for (Button* b : {top, middle, bottom}) b->onClick.addListener([&] { ++clicks; });
    EXPECT_FALSE(pad->inMenu());
    tap(PadButton::East);
    EXPECT_EQ(frontEnd, std::vector<KeyAction>{KeyAction::Horn});
    tap(PadButton::DpadDown);
    ASSERT_NE(selected(), nullptr);
    EXPECT_TRUE(pad->inMenu());
    PadState south;
    south.set(PadButton::South);
    // South is held for three frames but clicks once, on the frame it goes down. It also does not
    // turn into the handbrake while it stays down; that takes a new press after the buttons were
    // left.
    for (int i = 0; i < 3; ++i) frame(south);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(bus.inputs().handbrake, 0) << "the press that pressed the button holds no handbrake";
    frame({});
    // The first East was the horn and this one only clears the selection, which puts the pad back
    // into play. It must neither sound the horn again nor pause.
    tap(PadButton::East);
    EXPECT_EQ(selected(), nullptr);
    EXPECT_EQ(frontEnd.size(), 1u) << "no horn while leaving the buttons";
    EXPECT_FALSE(keys->paused());
    for (int i = 0; i < 3; ++i) frame(south);
    EXPECT_EQ(bus.inputs().handbrake, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PadTest, PadInputBeyondTheDeadZonesMakesThePadTheDeviceInUse) {
    struct Case {
        const char* what;
        std::function<void(PadState&)> change;
        bool noted;
    };
    const Case cases[] = {
        {"all at rest", [](PadState&) {}, false},
        {"the stick inside its dead zone", [](PadState& s) { s.leftX = 0.1f, s.leftY = -0.1f; }, false},
        {"a trigger resting loosely", [](PadState& s) { s.leftTrigger = 0.03f; }, false},
        {"the stick pushed", [](PadState& s) { s.leftY = 0.3f; }, true},
        {"a trigger pressed", [](PadState& s) { s.rightTrigger = 0.2f; }, true},
        {"a button pressed", [](PadState& s) { s.set(PadButton::LeftShoulder); }, true},
    };
    for (const Case& c : cases) {
        // Set back before each row, so that the pad noted by one row cannot make the next one
        // pass.
        e().input().noteDevice(InputDevice::Keyboard);
        PadState s;
        c.change(s);
        frame(s);
        // The pad goes back to rest before the check. A resting pad must not take the note away
        // again, and the next row starts with nothing held.
        frame({});
        EXPECT_EQ(e().input().lastDevice() == InputDevice::Gamepad, c.noted) << c.what;
    }
}

}  // namespace
