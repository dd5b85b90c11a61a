#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/headless/play_options.h"

namespace engine {
class Engine;
}

// The desktop front end: the game in a window (SDL2, OpenGL 3.3 core, Dear ImGui).
// The command line lives elsewhere; it calls play() for `busline` / `busline play`, and
// opens a Window on its own engine for scenarios run with `--window`.
namespace app::desktop {

// The window's play takes the options the command line reads for `busline play`.
using PlayOptions = app::headless::PlayOptions;

// True when a window can be opened here (a display is reachable). When not, `why`
// gets one line for the player that points at the headless runner.
bool available(std::string* why = nullptr);
std::string noDisplayMessage();

// Opens the window, launches the game at scene 0 and plays until the window closes,
// the game quits, or the options say stop. Answers the process exit code; without a
// display it prints noDisplayMessage() on standard error and answers 1.
int play(const PlayOptions& options);

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool hidden = false;  // no window on screen; drawing and screenshots still work
    bool audio = true;    // open the sound device (silently skipped when there is none)
    // Waits for the GPU (glFinish) at the end of the 3D pass and of the user interface
    // pass, so that each phase's time in FrameStats includes the drawing it queued and the
    // swap's is the swap alone. For measuring only: it stops the CPU and the GPU working
    // side by side, so normal play leaves it off.
    bool finishEachPass = false;
    // The share of the window's width and height the 3D view is drawn at, then stretched
    // onto the window under the sharp user interface: 0 picks it (1 on a graphics card,
    // less on a software rasteriser, which shades every pixel on the CPU).
    float sceneScale = 0;
    std::string title = "busline";
};

// What the window's latest frame cost: the draws it issued and the wall time of each of
// its phases (seconds, on a monotonic clock). pollEvents() fills `events`, present() the
// rest. The engine's own frame (scripts, physics) runs outside the window, so its owner
// times that.
struct FrameStats {
    std::int64_t sceneDraws = 0, sceneTriangles = 0;    // the 3D pass
    std::int64_t uiDraws = 0, uiTriangles = 0;          // the user interface pass
    std::int64_t shadowDraws = 0, shadowTriangles = 0;  // the sun's shadow map, before the 3D pass's picture
    double events = 0;                                  // the window's events into the engine's input
    double uiBuild = 0;                                 // the game's canvases and the overlays into draw lists
    double scene = 0;                                   // the 3D pass
    double sceneWait = 0;                               // of which waiting for the GPU to draw it (finishEachPass)
    double ui = 0;                                      // the user interface pass
    double uiWait = 0;                                  // of which waiting for the GPU to draw it (finishEachPass)
    double swap = 0;                                    // handing the picture to the display
    float sceneScale = 1;                               // the 3D view's share of the window's width and height
    std::int64_t drawCalls() const { return sceneDraws + uiDraws; }
    std::int64_t triangles() const { return sceneTriangles + uiTriangles; }
};

// A window showing an engine that someone else runs (the scenario runner's `--window`):
// between frames the owner calls pollEvents() and then present(); screenshot() writes what
// the window shows. One window at a time.
class Window {
public:
    // Null (and `error` set) when there is no display or no OpenGL 3.3.
    static std::unique_ptr<Window> open(engine::Engine& engine, const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Feeds the window's events (keys, mouse, resize) into the engine. False once the
    // player has closed the window.
    bool pollEvents();
    // Draws the engine's current state and shows it.
    void present();
    // Draws the current state and writes it as a PNG; false (with a log line) on failure.
    bool screenshot(const std::filesystem::path& file);
    // Sleeps what is left of the frame by the game's target frame rate.
    void pace();
    // The latest frame's draws and phase times.
    const FrameStats& frameStats() const;

    int width() const;
    int height() const;

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace app::desktop
