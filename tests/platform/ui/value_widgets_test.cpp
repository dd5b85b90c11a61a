/*
 * Checks how sliders, scrollbars and input fields turn a requested value into the one they keep,
 * and when they tell their listeners. Tests set a widget up, attach a collecting listener, change
 * the value and compare both the stored result and the events. Values are adjusted first and
 * compared with the current one afterwards, so a request that ends up on the same value stays
 * silent. Two tests load widgets from scene text, where the initial value obeys the same rules but
 * raises no event.
 */
#include <cmath>

#include "ui_fixture.h"

using namespace engine;

namespace {

class ValueWidgetsTest : public ui_test::UiTest {
protected:
    // Collects the dynamic arguments an event list hands to its listeners.
    template <class T>
    static void collect(EventList& list, std::vector<T>& into) {
        // The listener keeps a reference to `into`, so the vector must outlive any event the list
        // still raises. Arguments of another type are skipped, which means a wrongly typed event
        // shows up as a missing entry.
        list.addListener([&into](const Arg& a) {
            if (auto* v = std::get_if<T>(&a))
                into.push_back(*v);
        });
    }
};

// `start` is put in silently and `set` with notification; `expected` is both the final value and,
// where `fires` is true, the one value reported.
struct SliderCase {
    const char* name;
    float minValue, maxValue;
    bool wholeNumbers;
    float start, set;
    float expected;
    bool fires;
};

TEST_F(ValueWidgetsTest, SliderClampsRoundsAndFiresOnlyOnChange) {
    // Clamping comes before rounding: 12.7 becomes 10, already whole. Setting 4.3 over 4 rounds
    // back to 4 and so counts as no change.
    const SliderCase cases[] = {
        {"inside the range", 0, 1, false, 0.2f, 0.7f, 0.7f, true},
        {"above the range", 0, 1, false, 0.2f, 3, 1, true},
        {"below the range", -5, 5, false, 0, -9, -5, true},
        {"same value", 0, 1, false, 0.4f, 0.4f, 0.4f, false},
        {"clamped onto the current value", 0, 1, false, 1, 2, 1, false},
        {"whole numbers round", 0, 10, true, 0, 3.6f, 4, true},
        {"whole numbers rounding onto the current value", 0, 10, true, 4, 4.3f, 4, false},
        {"whole numbers clamp first", 0, 10, true, 0, 12.7f, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& g = object("Slider");
        auto& s = g.addComponent<Slider>();
        s.minValue = c.minValue;
        s.maxValue = c.maxValue;
        s.wholeNumbers = c.wholeNumbers;
        s.setValueWithoutNotify(c.start);
        std::vector<float> seen;
        collect(s.onValueChanged, seen);

        s.setValue(c.set);
        EXPECT_FLOAT_EQ(s.value(), c.expected);
        EXPECT_EQ(seen, c.fires ? std::vector<float>{c.expected} : std::vector<float>{});
        // The object goes, and a frame passes, before `seen` leaves scope, because the slider's
        // listener still refers to it.
        destroy(g);
        frames(1);
    }
}

TEST_F(ValueWidgetsTest, SliderWithoutNotifyNormalisedValueAndNaN) {
    auto& s = object("Slider").addComponent<Slider>();
    s.minValue = 10;
    s.maxValue = 20;
    std::vector<float> seen;
    collect(s.onValueChanged, seen);

    s.setValueWithoutNotify(15);
    EXPECT_FLOAT_EQ(s.value(), 15);
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.5f);
    // 10 + 0.25 * (20 - 10) = 12.5. This is the one change here that notifies; the silent set
    // before it and the NaN after it add nothing to `seen`.
    s.setNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(s.value(), 12.5f);
    s.setValue(std::nanf(""));
    EXPECT_FLOAT_EQ(s.value(), 12.5f);
    EXPECT_EQ(seen, std::vector<float>{12.5f});
    EXPECT_TRUE(e().log().contains("not a number"));
}

TEST_F(ValueWidgetsTest, SceneValueLoadsSilentlyAndChangesReachBoundCallsWithTheValue) {
    // A bound call without "arg" receives the event's value, one with "arg" receives that fixed
    // text. "#r:UiTestRecorder" names the object's id and the component on it.
    auto problems = loadText(R"({"format":1,"name":"t","objects":[
        {"id":"c","name":"Canvas","components":[{"type":"Canvas"},{"type":"RectTransform"}]},
        {"id":"r","name":"Rec","components":[{"type":"UiTestRecorder"}]},
        {"id":"fill","name":"Fill","parent":"c","components":[{"type":"RectTransform"}]},
        {"id":"s","name":"Volume","parent":"c","components":[{"type":"RectTransform"},
            {"type":"Slider","minValue":0,"maxValue":2,"value":0.5,"fillRect":"#fill",
             "onValueChanged":[{"target":"#r:UiTestRecorder","method":"recordFloat"},
                               {"target":"#r:UiTestRecorder","method":"record","arg":"fixed"}]}]},
        {"id":"sb","name":"Scroll","parent":"c","components":[{"type":"RectTransform"},
            {"type":"Scrollbar","value":0.75,"numberOfSteps":3,
             "onValueChanged":[{"target":"#r:UiTestRecorder","method":"recordFloat"}]}]}]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    frames(3);
    auto* rec = e().findByPath("/Rec")->getComponent<ui_test::Recorder>();
    auto* s = e().findByPath("/Canvas/Volume")->getComponent<Slider>();
    auto* sb = e().findByPath("/Canvas/Scroll")->getComponent<Scrollbar>();
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_FLOAT_EQ(s->value(), 0.5f);
    // 0.75 lies exactly between two of the three steps, and the tie goes up.
    EXPECT_FLOAT_EQ(sb->value(), 1.0f);  // snapped to the nearest of 0, 0.5, 1 without an event

    // The fill shows the value: a quarter of the way along.
    auto* fill = e().findByPath("/Canvas/Fill")->getComponent<RectTransform>();
    // 0.5 on a scale of 0 to 2 is 0.25 of the way.
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);

    s->setValue(1.5f);
    // Both bindings ran, in the order the scene lists them.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"f1.5", "fixed"}));
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.75f);
    sb->setValue(0.3f);
    // 0.3 snaps to 0.5 before the event, so the listener hears the snapped value and not the
    // requested one.
    EXPECT_EQ(rec->calls.back(), "f0.5");
}

struct ScrollCase {
    const char* name;
    int steps;
    float set;
    float expected;
};

TEST_F(ValueWidgetsTest, ScrollbarClampsAndSnapsToItsSteps) {
    // n steps leave n - 1 equal gaps: with five, 0.3 * 4 = 1.2 rounds to 1 and gives 0.25, while
    // 0.4 * 4 = 1.6 rounds to 2 and gives 0.5. Zero or one step leaves no gap to snap to, so the
    // value is only clamped.
    const ScrollCase cases[] = {
        {"continuous", 0, 0.33f, 0.33f},      {"one step is continuous", 1, 0.33f, 0.33f},
        {"five steps, down", 5, 0.3f, 0.25f}, {"five steps, up", 5, 0.4f, 0.5f},
        {"two steps", 2, 0.6f, 1.0f},         {"clamped high", 5, 1.7f, 1.0f},
        {"clamped low", 0, -0.2f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& g = object("Scrollbar");
        auto& sb = g.addComponent<Scrollbar>();
        sb.numberOfSteps = c.steps;
        // 0.1 differs from every expected value, snapped or not, so each case must raise exactly
        // one event.
        sb.setValueWithoutNotify(0.1f);
        std::vector<float> seen;
        collect(sb.onValueChanged, seen);
        sb.setValue(c.set);
        EXPECT_FLOAT_EQ(sb.value(), c.expected);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FLOAT_EQ(seen[0], c.expected);
        sb.setValue(c.set);  // the same again changes nothing
        EXPECT_EQ(seen.size(), 1u);
        destroy(g);
        frames(1);
    }
}

TEST_F(ValueWidgetsTest, ScrollbarHandleCoversItsSize) {
    auto& root = canvas();
    auto& handle = element("Handle", &root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& sb = element("Bar", &root, {0, 0}, {1, 1}, {0, 0}, {0, 0}).addComponent<Scrollbar>();
    sb.handleRect = Ref<RectTransform>(handle.getComponent<RectTransform>());
    sb.direction = SliderDirection::BottomToTop;
    sb.setSize(0.2f);
    sb.setValue(0.5f);
    auto* rt = handle.getComponent<RectTransform>();
    // A handle of size 0.2 leaves 0.8 of the track to travel. At value 0.5 it starts at 0.5 * 0.8
    // = 0.4 and ends 0.2 further on; across the bar it keeps the full width.
    EXPECT_FLOAT_EQ(rt->anchorMin.y, 0.4f);
    EXPECT_FLOAT_EQ(rt->anchorMax.y, 0.6f);
    EXPECT_FLOAT_EQ(rt->anchorMin.x, 0.0f);
    EXPECT_FLOAT_EQ(rt->anchorMax.x, 1.0f);
}

struct TextCase {
    const char* name;
    InputContentType type;
    int limit;
    const char* input;
    const char* expected;
};

TEST_F(ValueWidgetsTest, InputFieldLimitsByCharactersAndFiltersNumbers) {
    // Filtering comes before the limit, which counts characters and not bytes: "-1x234" becomes
    // "-1234" and is then cut to "-12". A byte that is not valid UTF-8 turns into one U+FFFD and
    // uses up one character. The literal with "ab" is split because a hex escape would otherwise
    // take the letters in as further digits. A name loses its digits but keeps the space before
    // them.
    const TextCase cases[] = {
        {"no limit", InputContentType::Standard, 0, "héllo wörld", "héllo wörld"},
        {"two-byte characters", InputContentType::Standard, 3, "héllo", "hél"},
        {"three-byte characters", InputContentType::Standard, 2, "日本語", "日本"},
        {"four-byte characters", InputContentType::Standard, 1, "🚌🚏", "🚌"},
        {"malformed bytes count one each, as U+FFFD", InputContentType::Standard, 2,
         "\xff\xe6\x97"
         "ab",
         "\uFFFD\uFFFD"},
        {"a cut-off character at the end", InputContentType::Standard, 5, "ab\xe6\x97", "ab\uFFFD\uFFFD"},
        {"an overlong form and a surrogate", InputContentType::Standard, 0, "\xc0\xaf-\xed\xa0\x80",
         "\uFFFD\uFFFD-\uFFFD\uFFFD\uFFFD"},
        {"a name keeps the mark of a byte that is not UTF-8", InputContentType::Name, 0, "ana\xff", "Ana\uFFFD"},
        {"integer keeps digits", InputContentType::IntegerNumber, 0, "1a2b3", "123"},
        {"integer keeps a leading minus", InputContentType::IntegerNumber, 0, "-42", "-42"},
        {"integer drops a later minus", InputContentType::IntegerNumber, 0, "4-2", "42"},
        {"integer drops a second minus", InputContentType::IntegerNumber, 0, "--7", "-7"},
        {"integer drops non-ASCII digits", InputContentType::IntegerNumber, 0, "1٣2", "12"},
        {"integer then limit", InputContentType::IntegerNumber, 3, "-1x234", "-12"},
        {"decimal keeps one point", InputContentType::DecimalNumber, 0, "-1.5.2", "-1.52"},
        {"pin", InputContentType::Pin, 4, "12-345", "1234"},
        {"name capitalises words", InputContentType::Name, 0, "anna maría 3", "Anna María "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& g = object("Field");
        auto& f = g.addComponent<InputField>();
        // The type and limit have to be in place before setText, which applies them to the
        // incoming text.
        f.contentType = c.type;
        f.characterLimit = c.limit;
        std::vector<std::string> seen;
        collect(f.onValueChanged, seen);
        f.setText(c.input);
        EXPECT_EQ(f.text(), c.expected);
        // One event per setText, carrying the filtered text and not the input.
        EXPECT_EQ(seen, std::vector<std::string>{c.expected});
        destroy(g);
        frames(1);
    }
}

TEST_F(ValueWidgetsTest, InputFieldTypingSubmitAndItsTexts) {
    auto& g = object("Field");
    auto& shown = object("Shown", &g).addComponent<Text>();
    auto& hint = object("Hint", &g).addComponent<Text>();
    auto& f = g.addComponent<InputField>();
    f.textComponent = Ref<Text>(&shown);
    f.placeholder = Ref<Text>(&hint);
    f.contentType = InputContentType::IntegerNumber;
    f.characterLimit = 4;
    std::vector<std::string> changed, ended;
    collect(f.onValueChanged, changed);
    collect(f.onEndEdit, ended);

    // The result says whether the field accepts typing, not whether the text changed: the second
    // "-" returns true although it is dropped. Of "345" only the 3 fits, as the minus sign counts
    // towards the limit of 4.
    EXPECT_TRUE(f.appendText("-"));
    EXPECT_TRUE(f.appendText("12"));
    EXPECT_TRUE(f.appendText("-"));  // filtered out: no event
    EXPECT_TRUE(f.appendText("345"));
    EXPECT_EQ(f.text(), "-123");
    EXPECT_EQ(changed, (std::vector<std::string>{"-", "-12", "-123"}));
    EXPECT_EQ(shown.text, "-123");
    EXPECT_FALSE(hint.enabled());

    EXPECT_TRUE(f.backspace());
    EXPECT_EQ(shown.text, "-12");
    // Submitting reports the current text through onEndEdit.
    f.submit();
    EXPECT_EQ(ended, std::vector<std::string>{"-12"});

    f.setText("");
    EXPECT_TRUE(hint.enabled());
    // Only typing is refused while the field is not interactable; setText from code still works,
    // as the password below shows.
    f.interactable = false;
    EXPECT_FALSE(f.appendText("9"));
    EXPECT_EQ(f.text(), "");

    f.contentType = InputContentType::Password;
    f.characterLimit = 0;
    f.setText("sécret");
    // One star per character: "sécret" has six characters but seven bytes.
    EXPECT_EQ(shown.text, "******");

    // Clearing the field when an edit ends (as a chat box does) is a change like any other.
    f.interactable = true;
    // The listener changes the field from inside its own end event. The event still reports the
    // text as it stood at submit, and the clearing raises a normal change event.
    f.onEndEdit.addListener([&f] { f.setText(""); });
    f.submit();
    EXPECT_EQ(f.text(), "");
    EXPECT_EQ(changed.back(), "");
    EXPECT_EQ(ended.back(), "sécret");
}

TEST_F(ValueWidgetsTest, InputFieldTextFromTheSceneObeysItsRulesWithoutAnEvent) {
    // "text" stands before "characterLimit" and "contentType", yet obeys both, so the rules cannot
    // be applied key by key. Letters go first, leaving "123", and the limit then gives "12";
    // limiting first would keep "ü1" and leave only "1".
    auto problems = loadText(R"({"format":1,"name":"t","objects":[
        {"id":"r","name":"Rec","components":[{"type":"UiTestRecorder"}]},
        {"id":"t","name":"Shown","components":[{"type":"Text"}]},
        {"id":"f","name":"Field","components":[{"type":"InputField","text":"ü1ü2ü3","characterLimit":2,
            "contentType":"IntegerNumber","textComponent":"#t",
            "onValueChanged":[{"target":"#r:UiTestRecorder","method":"record"}]}]}]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    frames(1);
    auto* f = e().findByPath("/Field")->getComponent<InputField>();
    EXPECT_EQ(f->text(), "12");
    EXPECT_EQ(e().findByPath("/Shown")->getComponent<Text>()->text, "12");
    EXPECT_TRUE(e().findByPath("/Rec")->getComponent<ui_test::Recorder>()->calls.empty());
}

}  // namespace
