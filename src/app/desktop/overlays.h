#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

// What the window draws over the game itself: the ads of the simulated network as they
// would appear, the key help (F1), the front end's own pause and short notices.
namespace app::desktop {

class Overlays {
public:
    // A line shown for a few seconds at the bottom of the window.
    void notice(std::string text);
    void toggleHelp() { help_ = !help_; }
    bool helpShown() const { return help_; }

    // Draws everything for this frame (inside an ImGui frame); `w` x `h` in window points.
    void draw(engine::Engine& engine, int w, int h, bool paused);
    // A full-screen ad is up: the game underneath takes no pointer input.
    bool adCoversScreen() const { return adShowing_; }
    // A click (on release) at a window point while an ad covers the screen: closes the ad
    // when it lands on its close control. True when it did.
    bool clickAd(float x, float y);

private:
    void drawAds(engine::Engine& engine, int w, int h);
    void drawHelp(int w, int h);
    void drawKeysHint(int h);
    void drawPadHelp(int w, int h);
    void drawNotices(int w, int h);

    struct Notice {
        std::string text;
        std::chrono::steady_clock::time_point until;
    };
    std::vector<Notice> notices_;
    bool help_ = false;
    bool adShowing_ = false;
    std::optional<std::chrono::steady_clock::time_point> adOpenedAt_;
    struct Box {
        float x0, y0, x1, y1;
    };
    std::optional<Box> closeBox_;  // the ad's close control, once it may be used
};

}  // namespace app::desktop
