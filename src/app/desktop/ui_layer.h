#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/pointer.h"

struct ImDrawList;
struct ImFont;

namespace app::desktop {
struct SceneTint;
}

// The game's user interface in the window: every active canvas drawn from its rects, and
// the mouse and typing handed to the platform's pointer and text entry.
namespace app::desktop {

// The markup tags a label's text may carry (<b>, <i>, <color=...>, <size=...>) taken out:
// the window draws plain text.
std::string plainText(std::string_view text);

class UiLayer {
public:
    // The fonts text is drawn with, smallest first: each label takes the smallest one at
    // least as large as its size on screen (the largest when none is), so that text
    // rasterised at the window's scale is drawn at its own pixel size.
    void setFonts(std::vector<ImFont*> fonts) { fonts_ = std::move(fonts); }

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

    // Draws every active canvas into `list`. With `fold`, a plain see-through image that
    // covers the whole window (a dimmer behind a panel) is not drawn: what is already in
    // `list` takes its colour as blending would have given it, and `fold` takes it for the
    // 3D view under the interface, which the caller must present through it. The picture
    // is the same; the window is spared a blended pass over every pixel.
    void draw(engine::Engine& engine, ImDrawList* list, int windowWidth, int windowHeight, SceneTint* fold = nullptr);

private:
    std::vector<ImFont*> fonts_;
    engine::Pointer pointer_;  // the mouse, as every front end hands it to the game
};

}  // namespace app::desktop
