// The keyboard and the pointer as the front ends hand them to the game.
#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/components/components_register.h"
#include "platform/components/physics_register.h"
#include "platform/components/rigidbody.h"
#include "platform/controls/keyboard.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_fixture.h"
#include "platform/vehicle/hold_control.h"
#include "platform/vehicle/steering_wheel_control.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_register.h"

using namespace engine;

namespace {

// Reads Left Shift + Tab itself, as a scene's navigation script may, and says so.
class TabReader : public Behaviour {
public:
    // Registers the pair Tab with Left Shift, not Tab alone. Passing the component itself ties the
    // claim to it: once the reader is disabled, the controls step on that key again.
    void awake() override { KeyHandlers::current().readsItself(*this, Key::Tab, Key::LeftShift); }
    static void describe(TypeBuilder<TabReader>&) {}
};

// Takes the horn and the pause over, as a level's controller does.
class KeyTaker : public Behaviour {
public:
    std::string name = "taker";
    // Set by the test after the component is added. That is early enough, because the handlers
    // read the name, the list and the throws flag when a key arrives and not when they are
    // registered.
    std::vector<std::string>* heard = nullptr;
    bool throws = false;
    void awake() override {
        KeyHandlers& keys = KeyHandlers::current();
        // The text is the handler's label: handlerOf() returns it, and the log names it when the
        // handler throws.
        keys.take(KeyAction::Horn, *this, "KeyTaker.horn", [this] {
            if (throws)
                throw std::runtime_error("the horn is broken");
            heard->push_back(name + " horn");
        });
        keys.take(KeyAction::Pause, *this, "KeyTaker.pause", [this] { heard->push_back(name + " pause"); });
    }
};

TEST(KeyLabelTest, NamesAsPeopleWriteThemBecomeKeys) {
    struct Case {
        const char* label;
        Key key;
    };
    // Case and the space inside a name do not matter, and an arrow may be written with or without
    // "Arrow". A label has to match as a whole: "WW" is no W, and an unknown or empty label gives
    // None instead of an error.
    const Case cases[] = {{"W", Key::W},
                          {"w", Key::W},
                          {"Left Shift", Key::LeftShift},
                          {"leftshift", Key::LeftShift},
                          {"Right Shift", Key::RightShift},
                          {"Up", Key::UpArrow},
                          {"UpArrow", Key::UpArrow},
                          {"Left", Key::LeftArrow},
                          {"Enter", Key::Return},
                          {"Return", Key::Return},
                          {"Esc", Key::Escape},
                          {"Space", Key::Space},
                          {"7", Key::Alpha7},
                          {"Alpha0", Key::Alpha0},
                          {"F12", Key::F12},
                          {"", Key::None},
                          {"None", Key::None},
                          {"F13", Key::None},
                          {"Ctrl", Key::None},
                          {"WW", Key::None}};
    for (const Case& c : cases) EXPECT_EQ(keyFromLabel(c.label), c.key) << '"' << c.label << '"';
}

// One action may have several keys: both Up and W are the throttle, and the W row has empty texts
// because the row above already names both. Tab stands here twice, told apart by the last value,
// the key that must be held with it.
constexpr KeyBinding kBindings[] = {
    {Key::UpArrow, KeyAction::Throttle, "Up / W", "throttle"},
    {Key::W, KeyAction::Throttle, "", ""},
    {Key::S, KeyAction::Brake, "S", "brake"},
    {Key::A, KeyAction::SteerLeft, "A", "left"},
    {Key::D, KeyAction::SteerRight, "D", "right"},
    {Key::Space, KeyAction::Handbrake, "Space", "handbrake"},
    {Key::Escape, KeyAction::Pause, "Escape", "pause"},
    {Key::H, KeyAction::Horn, "H", "horn"},
    {Key::Tab, KeyAction::NextSelectable, "Tab", "next"},
    {Key::Tab, KeyAction::PreviousSelectable, "Shift+Tab", "previous", Key::LeftShift},
    {Key::Return, KeyAction::Submit, "Enter", "press"},
};

TEST(DriveKeysTest, DrivingKeysCombineIntoPedalsAndSteering) {
    Input input;
    input.press(Key::W);
    input.press(Key::A);
    // Left counts as -1 and right as +1, and the two are added. A alone therefore gives -1, and A
    // with D gives 0 further down.
    DriveKeys d = driveKeys(kBindings, input);
    EXPECT_EQ(d.throttle, 1);
    EXPECT_EQ(d.brake, 0);
    EXPECT_EQ(d.steer, -1);
    input.press(Key::D);  // both ways at once cancel out
    input.press(Key::Space);
    d = driveKeys(kBindings, input);
    EXPECT_EQ(d.steer, 0);
    EXPECT_EQ(d.handbrake, 1);
    input.releaseAll();
    EXPECT_FALSE(driveKeys(kBindings, input).any());
}

// Puts three buttons in a column on one canvas, with the middle one selected at the start, so a
// step in either direction has somewhere to go. There is no vehicle unless a test adds one.
class ControlsTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        engine::registerPhysicsTypes(Registry::global());
        engine::registerComponentTypes(Registry::global());
        engine::registerVehicleTypes(Registry::global());
        Registry::global().add<TabReader>("ControlsTestTabReader");
        UiTest::SetUp();
        keys = std::make_unique<KeyboardControls>(e(), kBindings);
        // Records the actions the controls pass on because neither they nor a script dealt with
        // them. An empty list therefore means that the key was handled or held back before it got
        // this far.
        keys->onFrontEndAction = [this](KeyAction a) { frontEnd.push_back(a); };
        auto& root = canvas("Menu");
        // Canvas heights count upwards, so 400 is the top button and 100 the bottom one.
        top = &buttonAt(root, "Top", {500, 400});
        middle = &buttonAt(root, "Middle", {500, 250});
        bottom = &buttonAt(root, "Bottom", {500, 100});
        es = &object("EventSystem").addComponent<EventSystem>();
        es->firstSelected = Ref<GameObject>(&middle->gameObject());
        // One frame lets the event system select its first object; the tests count their steps
        // from the middle button.
        frames(1);
    }
    void TearDown() override {
        // The controls were built on the engine of this fixture, so they go before the base class
        // tears its part down.
        keys.reset();
        UiTest::TearDown();
    }
    // A key as a front end hands it over: down in the Input, then to the controls.
    void tap(Key k) {
        e().input().press(k);
        keys->keyDown(k);
        // The key stays down for a whole frame before it is let go, and a second frame then runs
        // with it up, so the next tap of the same key is a new press.
        frames(1);
        e().input().release(k);
        frames(1);
    }
    GameObject* selected() const { return es->currentSelected(); }

    std::unique_ptr<KeyboardControls> keys;
    std::vector<KeyAction> frontEnd;
    Button *top = nullptr, *middle = nullptr, *bottom = nullptr;
    EventSystem* es = nullptr;
};

TEST_F(ControlsTest, ShiftTabStepsBackUnlessAScriptOfTheSceneReadsIt) {
    tap(Key::Tab);
    EXPECT_EQ(selected(), &bottom->gameObject()) << "Tab alone steps on";
    // Left Shift stays down for the rest of the test, since tap() lets go of only the key it was
    // given. All the later Tabs are therefore Shift+Tab.
    e().input().press(Key::LeftShift);
    // Both Tab rows of the bindings name this key. If the plain one answered too, the step on and
    // the step back would cancel out and the selection would stay at the bottom button.
    tap(Key::Tab);
    EXPECT_EQ(selected(), &middle->gameObject()) << "with Shift it steps back, and only back";
    // A script that reads the key itself has it to itself: the controls do not step too.
    auto& reader = object("Reader").addComponent<TabReader>();
    tap(Key::Tab);
    EXPECT_EQ(selected(), &middle->gameObject());
    reader.setEnabled(false);
    tap(Key::Tab);
    EXPECT_EQ(selected(), &top->gameObject()) << "a disabled reader reads nothing";
}

TEST_F(ControlsTest, EnterPressesTheSelectionAndEscapeHoldsTheClock) {
    int clicks = 0;
    middle->onClick.addListener([&] { ++clicks; });
    tap(Key::Return);
    EXPECT_EQ(clicks, 1);
    tap(Key::Escape);
    EXPECT_TRUE(keys->paused());
    EXPECT_EQ(e().time().timeScale, 0.0);
    tap(Key::Escape);
    EXPECT_EQ(e().time().timeScale, 1.0);
    // No script has taken the horn, so it goes to the front end. The list holds the horn alone,
    // which also shows that Enter and the two Escapes before it were dealt with by the controls
    // themselves.
    tap(Key::H);
    EXPECT_EQ(frontEnd, std::vector<KeyAction>{KeyAction::Horn}) << "what only a front end can do goes to it";
}

TEST_F(ControlsTest, AFocusedTextFieldTakesTheKeysButTheMenuOnes) {
    installPhysics(e());
    auto& busObject = object("Bus");
    busObject.addComponent<Rigidbody>();
    auto& bus = busObject.addComponent<VehicleController>();
    bus.startEngine();
    bus.makeActivePlayerVehicle();
    e().input().press(Key::W);
    // drive() hands the held keys to the active vehicle, and the bus shows them after the frames
    // that follow. W is not released in this test, so the zero throttle expected later comes from
    // the focused field and not from a key let go.
    keys->drive();
    frames(3);  // a physics step or two
    EXPECT_EQ(bus.inputs().throttle, 1) << "W held drives";

    auto& g = element("Name", &middle->gameObject().transform().parent()->gameObject(), {0, 0}, {0, 0}, {800, 250}, {200, 40});
    auto& field = g.addComponent<InputField>();
    // Selecting the field is what gives it the focus; from here on typed text and editing keys go
    // to it.
    es->setSelected(Ref<GameObject>(&g));
    ASSERT_TRUE(typeText("Ann"));
    // Backspace is no typed character, so it comes in through keyDown() and not through
    // typeText(); it cuts "Ann" to "An".
    e().input().press(Key::Backspace);
    keys->keyDown(Key::Backspace);
    EXPECT_EQ(field.text(), "An");
    keys->drive();
    frames(3);
    EXPECT_EQ(bus.inputs().throttle, 0) << "typing a W drives nothing";
    tap(Key::H);
    EXPECT_TRUE(frontEnd.empty()) << "no horn while typing";
    tap(Key::Escape);
    EXPECT_EQ(e().time().timeScale, 0.0) << "Escape still pauses";
}

// A script that took an action over gets the key while it is active and enabled; else the
// controls act themselves (the front end's horn, their own pause). The latest live taker wins.
TEST_F(ControlsTest, AScriptThatTookAnActionGetsItsKeyWhileItIsLive) {
    // The last two fields tell who acted when no script did: the front end for the horn, the
    // controls for the pause. In each row either the scripts heard both keys or both of these are
    // true.
    struct Case {
        const char* what;
        std::function<void(KeyTaker& first, KeyTaker*& second)> arrange;
        std::vector<std::string> heard;  // after H then Escape
        bool frontEndHorn;
        bool pausedByControls;
    };
    // The functions that capture the fixture ask it for the engine only when they are called, so
    // they work on the engine that SetUp has just built for their row.
    const Case cases[] = {
        {"live", [](KeyTaker&, KeyTaker*&) {}, {"first horn", "first pause"}, false, false},
        {"disabled", [](KeyTaker& t, KeyTaker*&) { t.setEnabled(false); }, {}, true, true},
        {"on an inactive object", [](KeyTaker& t, KeyTaker*&) { t.gameObject().setActive(false); }, {}, true, true},
        {"destroyed", [this](KeyTaker& t, KeyTaker*&) { e().destroy(t.gameObject()); }, {}, true, true},
        {"a later one",
         [this](KeyTaker& t, KeyTaker*& second) {
             second = &object("Second").addComponent<KeyTaker>();
             second->name = "second";
             second->heard = t.heard;
         },
         {"second horn", "second pause"},
         false,
         false},
        {"a later one, disabled",
         [this](KeyTaker& t, KeyTaker*& second) {
             // Added later but disabled, so it must not hide the first taker: the key falls back
             // to the one that is still live.
             second = &object("Second").addComponent<KeyTaker>();
             second->heard = t.heard;
             second->setEnabled(false);
         },
         {"first horn", "first pause"},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework sets up and tears down once per test, so each row ends the current scene
        // and builds a fresh one by hand. The framework's own TearDown then closes the last row's
        // scene.
        TearDown();
        SetUp();
        // The list belongs to the fixture object and SetUp does not empty it, so a horn from the
        // row before would otherwise still be in it.
        frontEnd.clear();
        std::vector<std::string> heard;
        auto& first = object("First").addComponent<KeyTaker>();
        first.name = "first";
        first.heard = &heard;
        KeyTaker* second = nullptr;
        c.arrange(first, second);
        frames(1);
        tap(Key::H);
        tap(Key::Escape);
        EXPECT_EQ(heard, c.heard);
        // True only for exactly one horn. A pause passed on to the front end would make the lists
        // differ as well.
        EXPECT_EQ(frontEnd == std::vector<KeyAction>{KeyAction::Horn}, c.frontEndHorn);
        EXPECT_EQ(keys->paused(), c.pausedByControls);
    }
}

// A handler's fault is the script's: it is logged with the script's name and the frame goes
// on, and the controls do not act in its place.
TEST_F(ControlsTest, AFaultInAHandlerIsLoggedAndTheKeyStaysTaken) {
    std::vector<std::string> heard;
    auto& taker = object("Level").addComponent<KeyTaker>();
    taker.heard = &heard;
    taker.throws = true;
    tap(Key::H);
    EXPECT_TRUE(e().log().contains("fault in KeyTaker.horn"));
    EXPECT_TRUE(e().log().contains("the horn is broken"));
    EXPECT_TRUE(frontEnd.empty());
    // A fault does not cost the script its claim; the handler is still registered after it has
    // thrown. An action that nobody took has an empty name.
    EXPECT_EQ(KeyHandlers::current().handlerOf(KeyAction::Horn), "KeyTaker.horn");
    EXPECT_EQ(KeyHandlers::current().handlerOf(KeyAction::Lights), "");
}

// Every engine has its own table: a second engine in the process (a restarted game) knows
// nothing of the first one's scripts, and the first keeps its own when the second is gone.
TEST_F(ControlsTest, EachEngineHasItsOwnKeyHandlers) {
    std::vector<std::string> heard;
    auto& taker = object("Level").addComponent<KeyTaker>();
    taker.heard = &heard;
    auto& reader = object("Reader").addComponent<TabReader>();
    (void)reader;
    {
        // Building the second engine makes its table the current one, and the end of this block
        // makes the first engine's table current again. Its controls are declared after it and so
        // are destroyed before it.
        Engine other(quietConfig());
        EXPECT_EQ(KeyHandlers::current().handlerOf(KeyAction::Horn), "");
        EXPECT_FALSE(KeyHandlers::current().readByScript(Key::Tab, Key::LeftShift));
        std::vector<KeyAction> otherFrontEnd;
        KeyboardControls otherKeys(other, kBindings);
        otherKeys.onFrontEndAction = [&](KeyAction a) { otherFrontEnd.push_back(a); };
        other.input().press(Key::H);
        otherKeys.keyDown(Key::H);
        EXPECT_EQ(otherFrontEnd, std::vector<KeyAction>{KeyAction::Horn});
        // This taker writes to the same list as the first engine's. Had its claim outlived its
        // engine, the H tapped at the end would add "other horn" or take the place of "taker
        // horn".
        auto& otherTaker = other.createObject("OtherLevel").addComponent<KeyTaker>();
        otherTaker.name = "other";
        otherTaker.heard = &heard;
    }
    EXPECT_EQ(KeyHandlers::current().handlerOf(KeyAction::Horn), "KeyTaker.horn");
    EXPECT_TRUE(KeyHandlers::current().readByScript(Key::Tab, Key::LeftShift));
    tap(Key::H);
    EXPECT_EQ(heard, std::vector<std::string>{"taker horn"});
}

class PointerTest : public ControlsTest {
protected:
    // The 1000x500 canvas on a 2000x1000 screen: twice as large, same origin.
    static constexpr Vector2 kScreen{2000, 1000};
    // Doubles the point and turns the height over, because the screen counts downwards from the
    // top: canvas (500, 400) becomes screen (1000, 200).
    static Vector2 screenOf(Vector2 canvasPoint) { return {canvasPoint.x * 2, (500 - canvasPoint.y) * 2}; }
    // Presses at one point and lets go at another, with a frame between. It returns what up()
    // reports: the widget that was clicked, or null when the press ended elsewhere.
    Selectable* click(Vector2 canvasPoint, Vector2 upAt) {
        pointer.move(e(), screenOf(canvasPoint), kScreen);
        pointer.down(e(), screenOf(canvasPoint), kScreen);
        frames(1);
        return pointer.up(e(), screenOf(upAt), kScreen);
    }
    Pointer pointer;
};

TEST_F(PointerTest, AButtonClicksWhereThePressEndsOnItAndNotThroughACover) {
    int clicks = 0;
    middle->onClick.addListener([&] { ++clicks; });
    EXPECT_EQ(click({500, 250}, {520, 255}), middle);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(selected(), &middle->gameObject());
    EXPECT_EQ(click({500, 250}, {500, 400}), nullptr) << "let go over another button";
    EXPECT_EQ(clicks, 1);
    // A picture laid over the button takes the pointer.
    auto& cover =
        element("Cover", &middle->gameObject().transform().parent()->gameObject(), {0, 0}, {0, 0}, {500, 250}, {300, 100});
    cover.addComponent<Image>();
    Pointer::Press p = pointer.down(e(), screenOf({500, 250}), kScreen);
    // The hit is what lies under the pointer, the taker is what accepts the press. The cover is
    // hit and accepts nothing, and the press does not fall through to the button below it.
    EXPECT_EQ(p.hit.object, &cover);
    EXPECT_EQ(p.taker, nullptr);
    EXPECT_EQ(pointer.up(e(), screenOf({500, 250}), kScreen), nullptr);
    EXPECT_EQ(clicks, 1);
    middle->interactable = false;
    cover.setActive(false);
    p = pointer.down(e(), screenOf({500, 250}), kScreen);
    // A button that is not interactable still takes the press, so nothing behind it gets it, but
    // the press is marked as refused.
    EXPECT_EQ(p.taker, &middle->gameObject());
    EXPECT_TRUE(p.refused);
}

TEST_F(PointerTest, APedalIsHeldWhileThePointerIsDown) {
    auto& g = element("Pedal", &middle->gameObject().transform().parent()->gameObject(), {0, 0}, {0, 0}, {900, 50}, {80, 80});
    g.addComponent<Image>();
    auto& pedal = g.addComponent<HoldControl>();
    Pointer::Press p = pointer.down(e(), screenOf({900, 50}), kScreen);
    EXPECT_EQ(p.taker, &g);
    EXPECT_TRUE(pedal.pressed);
    // The pointer is let go in the far corner, away from the pedal. The pedal must come up all the
    // same, or it would stay pressed after the finger slid off.
    pointer.up(e(), screenOf({0, 0}), kScreen);
    EXPECT_FALSE(pedal.pressed);
}

TEST_F(PointerTest, AHoldControlOnAButtonsObjectTakesThePressAndTheButtonDoesNotClick) {
    auto& g = element("Handbrake", &middle->gameObject().transform().parent()->gameObject(), {0, 0}, {0, 0}, {900, 50}, {80, 80});
    auto& hold = g.addComponent<HoldControl>();
    int clicks = 0;
    // Both components sit on one object and both could take the press. The hold control wins, so
    // letting go on the same spot gives no click.
    g.addComponent<Button>().onClick.addListener([&] { ++clicks; });
    EXPECT_EQ(pointer.down(e(), screenOf({900, 50}), kScreen).taker, &g);
    EXPECT_TRUE(hold.pressed);
    EXPECT_EQ(pointer.held(), nullptr) << "a driving control is no widget held";
    EXPECT_EQ(pointer.up(e(), screenOf({900, 50}), kScreen), nullptr);
    EXPECT_FALSE(hold.pressed);
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerTest, TheWheelTurnsWithASidewaysDragFromWhereThePressBegan) {
    // 200 points wide on the canvas, 400 pixels on the screen: 200 pixels is a full lock.
    auto& g = element("Wheel", &middle->gameObject().transform().parent()->gameObject(), {0, 0}, {0, 0}, {200, 250}, {200, 200});
    g.addComponent<Image>();
    auto& wheel = g.addComponent<SteeringWheelControl>();
    // The drag adds to the value the wheel already had, so a start other than zero shows that
    // pressing does not reset it.
    wheel.input = 0.25f;
    Pointer::Press p = pointer.down(e(), screenOf({200, 250}), kScreen);
    EXPECT_EQ(p.taker, &g);
    EXPECT_TRUE(wheel.held);
    struct Step {
        float screenX;
        float input;
    };
    // The press began at screen x 400 with 0.25. At 500 the 100 pixels add 0.5 and give 0.75; at
    // 900 the sum is 2.75, held at 1. At 300 it is 0.25 - 0.5 = -0.25, counted from the press and
    // not from the clamped value before it.
    for (const Step& s : {Step{500, 0.75f}, Step{900, 1}, Step{300, -0.25f}, Step{-400, -1}}) {
        pointer.move(e(), {s.screenX, 500}, kScreen);
        EXPECT_NEAR(wheel.input, s.input, 1e-5f) << "at x " << s.screenX;
    }
    EXPECT_EQ(pointer.up(e(), {0, 500}, kScreen), nullptr);
    EXPECT_FALSE(wheel.held);
    // Were the wheel still held, x 700 would give 0.25 + 1.5 and so a full lock to the right; it
    // keeps the -1 it was let go with.
    pointer.move(e(), {700, 500}, kScreen);
    EXPECT_NEAR(wheel.input, -1, 1e-5f) << "let go, the pointer turns it no more";

    // Called off while held (the window lost focus), it lets go too.
    pointer.down(e(), screenOf({200, 250}), kScreen);
    EXPECT_TRUE(wheel.held);
    pointer.releaseAll();
    EXPECT_FALSE(wheel.held);
}

TEST_F(PointerTest, AWidgetsCentreIsFoundOnTheScreen) {
    Vector2 at;
    ASSERT_TRUE(screenPointOf(top->gameObject(), kScreen, at));
    EXPECT_NEAR(at.x, 1000, 1e-3);
    EXPECT_NEAR(at.y, 200, 1e-3);
    // The event system's object has no place on a canvas, so the function returns false; callers
    // must check the result before they use the point.
    EXPECT_FALSE(screenPointOf(es->gameObject(), kScreen, at)) << "on no canvas";
}

}  // namespace
