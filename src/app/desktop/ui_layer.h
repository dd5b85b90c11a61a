#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"

struct ImDrawList;
struct ImFont;

// The game's user interface in the window: every active canvas drawn from its rects, and
// the mouse and keyboard turned into the engine's clicks, drags, value changes and edits.
namespace app::desktop {

// Canvases to draw, bottom first: the outermost canvas of each tree, by sortingOrder and
// then hierarchy order.
std::vector<engine::Canvas*> canvasesInDrawOrder(engine::Engine& engine);

// The markup tags a label's text may carry (<b>, <i>, <color=...>, <size=...>) taken out:
// the window draws plain text.
std::string plainText(std::string_view text);

class UiLayer {
public:
    void setFonts(ImFont* small, ImFont* large) {
        small_ = small;
        large_ = large;
    }

    // Pointer events in window pixels. Answer true when the user interface took them.
    bool mouseDown(engine::Engine& engine, float x, float y, int windowWidth, int windowHeight);
    void mouseMove(engine::Engine& engine, float x, float y, int windowWidth, int windowHeight);
    void mouseUp(engine::Engine& engine, float x, float y, int windowWidth, int windowHeight);
    // Lets go of everything held (the window lost focus, an ad covered the screen).
    void releaseAll(engine::Engine& engine);

    // Typing into the selected input field; false when no field has the focus.
    bool typeText(std::string_view utf8);
    bool backspace();
    bool editing() const;

    void draw(engine::Engine& engine, ImDrawList* list, int windowWidth, int windowHeight);

private:
    struct Hit {
        engine::Canvas* canvas = nullptr;
        engine::GameObject* object = nullptr;
        engine::Vector2 point;
    };
    Hit hitTest(engine::Engine& engine, float x, float y, int w, int h) const;
    void dragTo(float x, float y, int w, int h);

    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
    engine::Ref<engine::Selectable> hovered_;
    engine::Ref<engine::Selectable> pressed_;  // a button held down, clicked on release over it
    engine::Ref<engine::Canvas> pressedCanvas_;
    engine::Ref<engine::Selectable> dragging_;  // a slider or scrollbar
    engine::Ref<engine::Component> hold_;       // a press-and-hold driving control
    engine::Ref<engine::Component> wheel_;      // a steering wheel being turned
    float wheelStartX_ = 0;
    float wheelStartInput_ = 0;
};

}  // namespace app::desktop
