#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/pointer.h"

struct ImDrawList;
struct ImFont;

// The game's user interface in the window: every active canvas drawn from its rects, and
// the mouse and typing handed to the platform's pointer and text entry.
namespace app::desktop {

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
    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
    engine::Pointer pointer_;  // the mouse, as every front end hands it to the game
};

}  // namespace app::desktop
