#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// How the game is played from the command line, headless (`busline run`) or in the window
// (`busline`, `busline play`): one set of options for both front ends, read by one parser
// (command_line.h). Each front end reads the options it has a use for.
namespace app::headless {

struct PlayOptions {
    std::filesystem::path contentDir;              // empty: the engine's default content
    std::optional<std::filesystem::path> dataDir;  // else the player's own data directory
    std::optional<std::uint64_t> seed;             // default 0
    // Stop after this many seconds of play (0 in the window: play until it is closed).
    // `busline run` plays 30 unless told.
    double seconds = 0;

    // ---- headless
    double fps = 60;        // frames per second of simulated time
    bool realtime = false;  // pace the frames to the wall clock
    bool stats = false;     // print frames run, simulated and wall seconds

    // ---- the window
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Write a PNG of the window after `screenshotAfter` seconds of play, then quit.
    std::optional<std::filesystem::path> screenshot;
    double screenshotAfter = 3.0;
    bool echoLog = true;  // print the game's log to standard output
};

}  // namespace app::headless
