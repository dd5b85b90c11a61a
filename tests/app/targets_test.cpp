/*
 * Checks how the text of a scenario target becomes a parsed spec, and how that spec then finds
 * something in a running engine. Text passes through lexLine to a single token, then through
 * parseTarget with the engine's type registry. The resulting spec goes to a Lookup on the same
 * engine, which resolves it to an object and component or lists the buttons whose clicks make that
 * call. The fixture builds a new engine before each test, so objects from one test can't be found
 * by another.
 */
#include "app/headless/targets.h"

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

#include "app/game/engine_factory.h"

namespace app::headless {
namespace {

using Kind = TargetSpec::Kind;

// Uses EXPECT because gtest's ASSERT macros can't return from a non-void function. A line that
// lexes to nothing therefore gives an empty Token instead of calling front() on an empty vector.
Token token(const std::string& line) {
    LexedLine l = lexLine(line);
    EXPECT_EQ(l.tokens.size(), 1u) << line;
    return l.tokens.empty() ? Token{} : l.tokens.front();
}

class Targets : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineConfig c;
        c.echoLog = false;
        game = makeEngine(c);
    }
    // With calls false, a bound method such as Button.press is refused; with calls true the same
    // text gives a Call.
    TargetSpec parse(const std::string& text, bool calls = false) { return parseTarget(token(text), calls, game->registry()); }
    engine::GameObject& object(const std::string& name, engine::GameObject* parent = nullptr) {
        return game->createObject(name, parent ? &parent->transform() : nullptr);
    }
    std::unique_ptr<engine::Engine> game;
};

TEST_F(Targets, ReadsEveryForm) {
    struct Case {
        const char* text;
        bool calls;
        Kind kind;
        const char* name;
        const char* member;
    };
    // The quotes around the path matter: they keep "Pause Panel", with its space, inside the one
    // token that token() expects.
    const Case cases[] = {
        {"\"/Canvas/Pause Panel/Resume\"", false, Kind::Path, "/Canvas/Pause Panel/Resume", ""},
        {"tag:\"First Trigger\"", false, Kind::Tag, "First Trigger", ""},
        {"Button", false, Kind::Type, "Button", ""},
        {"Button.targetGraphic", false, Kind::Field, "Button", "targetGraphic"},
        {"Button.press", true, Kind::Call, "Button", "press"},
        {"GameObject.SetActive(true)", true, Kind::Call, "GameObject", "SetActive"},
        {"Text.setText(\"two words\")", true, Kind::Call, "Text", "setText"},
        // A field keeps being a field where a bound call could go.
        {"Button.interactable", true, Kind::Field, "Button", "interactable"},
    };
    for (const auto& c : cases) {
        TargetSpec t = parse(c.text, c.calls);
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.name, c.name) << c.text;
        EXPECT_EQ(t.member, c.member) << c.text;
    }
    // The number in brackets ends up in index and the argument in arg, with its quotes gone and
    // its inner space kept.
    EXPECT_EQ(parse("Camera.layerCullDistances[3]").index, 3u);
    EXPECT_EQ(parse("Text.setText(\"two words\")", true).arg->text, "two words");
}

TEST_F(Targets, RefusesWhatNamesNothing) {
    struct Case {
        const char* text;
        bool calls;
        const char* message;
    };
    // The calls flag decides which refusal is reached: Button.press(1) is refused for having an
    // argument at all, while Button.missing(1), where calls are allowed, gets as far as the method
    // lookup.
    const Case cases[] = {
        {"Teleporter", false, "unknown type \"Teleporter\""},
        {"Button.nothing", false, "Button has no field \"nothing\""},
        {"Button.press", false, "Button.press is a method, not a field"},
        {"Button.press(1)", false, "only press and try press take one"},
        {"Button.missing(1)", true, "Button has no bound method \"missing\""},
        {"Camera.farClipPlane[-1]", false, "the index in [] must be a whole number"},
        {"tag:", false, "tag: needs a name"},
        {"/", false, "names no object"},
        {"Canvas/Play", false, "is not a target"},
        {"\"\"", false, "is not a target"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.text, c.calls);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const ScenarioError& e) {
            // Each message is searched for as a fragment, so text around it may change without
            // failing the case.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << ": " << e.what();
        }
    }
}

TEST_F(Targets, FirstComponentPrefersActiveObjectsThenTheActiveScene) {
    // Survives loads, made first: still comes after the active scene.
    engine::GameObject& keeper = object("Keeper");
    keeper.addComponent<engine::Text>().text = "keeper";
    game->dontDestroyOnLoad(keeper);
    engine::GameObject& asleep = object("Asleep");
    asleep.addComponent<engine::Text>().text = "asleep";
    asleep.setActive(false);
    // This one Lookup is reused after objects are added and switched off below, so resolve has to
    // look at the engine as it is at each call.
    Lookup look(*game);
    auto firstText = [&] { return static_cast<engine::Text*>(look.resolve(parse("Text")).component)->text; };
    // Asleep is in the active scene but switched off, so being active counts for more than being
    // in that scene.
    EXPECT_EQ(firstText(), "keeper");

    engine::GameObject& awake = object("Awake");
    awake.addComponent<engine::Text>().text = "awake";
    // Keeper and Awake are both active now, so the scene decides, although Keeper was made first.
    EXPECT_EQ(firstText(), "awake");

    awake.setActive(false);
    keeper.setActive(false);
    // Keeper is the oldest of the three, yet Asleep wins: the active scene still goes first when
    // nothing is active.
    EXPECT_EQ(firstText(), "asleep");  // none active: the first at all
}

TEST_F(Targets, ExplainsAMissingPathAndFollowsReferenceFields) {
    engine::GameObject& canvas = object("Canvas");
    engine::GameObject& play = object("Play", &canvas);
    engine::GameObject& label = object("Label", &play);
    auto& image = label.addComponent<engine::Image>();
    // The image sits on Label, not on the button's own object, so resolving the field has to
    // answer with Label rather than Play.
    play.addComponent<engine::Button>().targetGraphic = engine::Ref<engine::Image>(image);
    Lookup look(*game);

    EXPECT_EQ(look.resolve(parse("/Canvas/Play/Label")).object, &label);
    Resolved held = look.resolve(parse("Button.targetGraphic"));
    EXPECT_EQ(held.object, &label);
    EXPECT_EQ(held.component, &image);
    EXPECT_THROW(look.resolve(parse("tag:Player")), LookupFailure);
    try {
        // The message has to name the deepest object that was found, /Canvas, and the first step
        // that failed, Pley, not the Label after it.
        look.resolve(parse("/Canvas/Pley/Label"));
        ADD_FAILURE();
    } catch (const LookupFailure& e) {
        EXPECT_STREQ(e.what(), "no object at /Canvas/Pley/Label: /Canvas has no child named \"Pley\"");
    }
}

TEST_F(Targets, FindsButtonsByTheCallsTheyMake) {
    engine::GameObject& panel = object("Panel");
    auto addButton = [&](const std::string& name, bool arg) {
        auto& b = object(name).addComponent<engine::Button>();
        engine::EventCall c;
        c.target = engine::Ref<engine::Object>(panel);
        c.method = game->registry().gameObjectType().findMethod("SetActive");
        c.arg = engine::Arg{arg};
        c.hasArg = true;
        b.onClick.calls.push_back(c);
        return &b;
    };
    engine::Button* show = addButton("Show", true);
    engine::Button* hide = addButton("Hide", false);
    Lookup look(*game);
    // A spec without an argument matches the method whatever the call passes; one with an
    // argument, as in the next check, keeps only the calls passing that value.
    EXPECT_EQ(look.buttonsCalling(parse("GameObject.SetActive", true)), (std::vector<engine::Button*>{show, hide}));
    EXPECT_EQ(look.buttonsCalling(parse("GameObject.SetActive(false)", true)), (std::vector<engine::Button*>{hide}));
    // A known method that no button calls gives an empty list, not an exception.
    EXPECT_TRUE(look.buttonsCalling(parse("Behaviour.setEnabled", true)).empty());
    EXPECT_THROW(look.buttonsCalling(parse("GameObject.SetActive(maybe)", true)), ScenarioError);
}

}  // namespace
}  // namespace app::headless
