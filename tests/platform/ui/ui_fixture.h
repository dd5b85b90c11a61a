/*
 * Gives the UI tests a running engine with the UI types and systems in place, plus short builders
 * for canvases, placed elements and buttons. Recorder is registered as a scene type, so calls
 * bound in JSON can reach it by name and be compared afterwards as strings. Builders return
 * references to objects that the engine holds.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/shine_effect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui_register.h"

#include "support/engine_fixture.h"

namespace ui_test {

// A script stand-in for bound calls: records what it was called with.
class Recorder : public engine::Behaviour {
public:
    std::vector<std::string> calls;
    void record(std::string s) { calls.push_back(std::move(s)); }
    // The "f" prefix keeps a number apart from a recorded string: 1.5 becomes "f1.5".
    void recordFloat(float v) { calls.push_back("f" + engine::formatFloat(v)); }
    void boom() { throw std::runtime_error("boom"); }
    static void describe(engine::TypeBuilder<Recorder>& t) {
        // Bindings in a scene name their method as text, so a method missing from this list cannot
        // be bound.
        t.method("record", &Recorder::record).method("recordFloat", &Recorder::recordFloat).method("boom", &Recorder::boom);
    }
};

class UiTest : public testing_support::EngineTest {
protected:
    // Types are registered before the base set-up and the UI systems installed after it. A derived
    // SetUp has to call this one before it builds anything.
    void SetUp() override {
        engine::registerUiTypes(engine::Registry::global());
        engine::Registry::global().add<Recorder>("UiTestRecorder");
        EngineTest::SetUp();
        engine::installUiSystems(e());
    }

    // An object with a RectTransform placed by its anchors, pivot, position and size.
    engine::GameObject& element(std::string name, engine::GameObject* parent, engine::Vector2 anchorMin,
                                engine::Vector2 anchorMax, engine::Vector2 pos, engine::Vector2 size,
                                engine::Vector2 pivot = {0.5f, 0.5f}) {
        auto& g = object(std::move(name), parent);
        auto& rt = g.addComponent<engine::RectTransform>();
        // With equal anchors sizeDelta is the element's size; with anchors {0,0} and {1,1} a zero
        // sizeDelta fills the parent.
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        rt.pivot = pivot;
        return g;
    }
    engine::GameObject& canvas(std::string name = "Canvas", engine::Vector2 resolution = {1000, 500}) {
        auto& g = object(std::move(name));
        g.addComponent<engine::Canvas>().referenceResolution = resolution;
        g.addComponent<engine::RectTransform>();
        return g;
    }
    // A 100x40 button whose centre sits at `centre` on a 1000x500 canvas.
    engine::Button& buttonAt(engine::GameObject& parent, std::string name, engine::Vector2 centre) {
        // Both anchors sit in the parent's lower left corner, so `centre` is a canvas position
        // only if the parent covers the canvas. A centre of (800, 100) spans x 750 to 850 and y 80
        // to 120.
        auto& g = element(std::move(name), &parent, {0, 0}, {0, 0}, centre, {100, 40});
        return g.addComponent<engine::Button>();
    }
};

}  // namespace ui_test
