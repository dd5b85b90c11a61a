#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

#include "app/headless/frontend.h"
#include "app/headless/play_options.h"

// The `busline` subcommands other than `scenario` (see runner.h), and the command line.
namespace app::headless {

// `busline run`: launches the game at scene 0 and simulates `seconds` of real time,
// printing the game's log (the headless options of PlayOptions). Answers the exit code.
int runGame(const PlayOptions& options, std::ostream& out, std::ostream& err);

// `busline check-scenes [DIR]`: reads every DIR/scenes/*.json and DIR/resources/*.json
// (and the assets they name) and prints one line per problem. Answers 1 if there is any.
int checkScenes(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

// How messages show a path: relative to the working directory when it lies inside it.
std::string shownPath(const std::filesystem::path& path);

// The whole command line; answers the exit code. `frontend` carries the window, when
// this build has one.
int runCommandLine(int argc, char** argv, const Frontend& frontend = {});

}  // namespace app::headless
