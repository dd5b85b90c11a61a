#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "platform/core/printable.h"

#include "app/headless/commands.h"
#include "app/headless/lexer.h"
#include "app/headless/runner.h"

#ifndef BUSLINE_VERSION
#define BUSLINE_VERSION "unknown"
#endif

namespace app::headless {

namespace fs = std::filesystem;

namespace {
// Absolute and without a trailing separator, so that messages can show paths relative to it.
fs::path directory(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir, ec).lexically_normal();
    if (p.filename().empty() && p.has_parent_path())
        p = p.parent_path();
    return p;
}

// ---------------------------------------------------------------- values

// Every value on the command line is read by one of the readers below and checked by its
// validator, so that a kind of value reads the same wherever it appears: a number is decimal
// and finite, a whole number is decimal digits only (no sign, and a leading 0 is not octal),
// a path is never empty. A value that does not read is refused in one line naming the option.

// The longest stretch of game time a command may ask for (a week), as in scenario files.
constexpr double kMaxSeconds = 7 * 24 * 3600.0;

std::optional<double> readNumber(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::uint64_t> readWhole(std::string_view s) {
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

CLI::Validator numberFrom(double lo, double hi) {
    return CLI::Validator(
        [lo, hi](std::string& s) -> std::string {
            auto v = readNumber(s);
            if (v && *v >= lo && *v <= hi)
                return {};
            return fmt::format("must be a number from {} to {}, got {}", lo, hi, inQuotes(s));
        },
        "");
}

CLI::Validator wholeFrom(std::uint64_t lo, std::uint64_t hi) {
    return CLI::Validator(
        [lo, hi](std::string& s) -> std::string {
            auto v = readWhole(s);
            if (v && *v >= lo && *v <= hi)
                return {};
            return fmt::format("must be a whole number from {} to {}, got {}", lo, hi, inQuotes(s));
        },
        "");
}

// An empty path would quietly mean the working directory.
const CLI::Validator kNotEmpty([](std::string& s) -> std::string { return s.empty() ? "must not be empty" : std::string(); }, "");

CLI::Option* addNumber(CLI::App* app, const std::string& name, double& target, double lo, double hi, const std::string& help) {
    return app
        ->add_option_function<std::string>(
            name, [&target](const std::string& s) { target = *readNumber(s); }, help)
        ->check(numberFrom(lo, hi))
        ->type_name(fmt::format("NUMBER in [{} - {}]", lo, hi));
}

CLI::Option* addSeed(CLI::App* app, std::optional<std::uint64_t>& target) {
    return app
        ->add_option_function<std::string>(
            "--seed", [&target](const std::string& s) { target = *readWhole(s); },
            "Seed of the game's random numbers (default 0)")
        ->check(wholeFrom(0, std::numeric_limits<std::uint64_t>::max()))
        ->type_name("N");
}

CLI::Option* addPath(CLI::App* app, const std::string& name, std::string& target, const char* typeName, const std::string& help) {
    return app->add_option(name, target, help)->check(kNotEmpty)->type_name(typeName);
}

// One line: the problem (it names the option) and where to look for the right form.
std::string failureMessage(const CLI::App* app, const CLI::Error& e) {
    std::string command = "busline";
    for (const CLI::App* sub : app->get_subcommands()) command += " " + sub->get_name();
    return fmt::format("{} (see {} --help)\n", engine::printable(e.what()), command);
}
}  // namespace

std::string shownPath(const fs::path& path) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec || !path.is_absolute())
        return path.string();
    fs::path rel = path.lexically_relative(cwd);
    if (rel.empty() || *rel.begin() == "..")
        return path.string();
    return rel.string();
}

std::string noWindowMessage() {
    return "busline: this build has no window (it was built without BUSLINE_DESKTOP); play headless with `busline run`";
}

int runCommandLine(int argc, char** argv, const Frontend& frontend) {
    CLI::App cli{"busline: a bus-driving game. Without a command it opens the game in a window.", "busline"};
    cli.set_version_flag("--version", std::string("busline ") + BUSLINE_VERSION, "Print the version and exit");
    cli.require_subcommand(0, 1);
    cli.failure_message(failureMessage);

    // busline play (also what `busline` alone does)
    PlayRequest play;
    std::string playContent = BUSLINE_CONTENT_DIR, playDataDir, playShot;
    CLI::App* playCmd = cli.add_subcommand("play", "Open the game in a window (the default)");
    addPath(playCmd, "--content", playContent, "DIR", "Take the scenes and resources from DIR instead of the shipped content/")
        ->check(CLI::ExistingDirectory.description(""));
    CLI::Option* playData =
        addPath(playCmd, "--data-dir", playDataDir, "DIR", "Where the saved store lives (default: the player's)");
    addSeed(playCmd, play.seed);
    CLI::Option* windowedOpt = playCmd
                                   ->add_option_function<std::vector<std::string>>(
                                       "--windowed",
                                       [&play](const std::vector<std::string>& wh) {
                                           play.width = static_cast<int>(*readWhole(wh.at(0)));
                                           play.height = static_cast<int>(*readWhole(wh.at(1)));
                                       },
                                       "A window of W by H pixels (default 1280 720)")
                                   ->expected(2)
                                   ->check(wholeFrom(64, 16384))
                                   ->type_name("PIXELS");
    CLI::Option* fullscreenOpt = playCmd->add_flag("--fullscreen", play.fullscreen, "Fill the screen");
    windowedOpt->excludes(fullscreenOpt);
    CLI::Option* shotOpt = addPath(playCmd, "--screenshot", playShot, "FILE", "Write a PNG of the window, then quit");
    addNumber(playCmd, "--after", play.screenshotAfter, 0, kMaxSeconds, "Seconds of play before the screenshot (default 3)")
        ->needs(shotOpt);

    // busline run
    RunOptions run;
    std::string runContent = BUSLINE_CONTENT_DIR, runDataDir;
    CLI::App* runCmd = cli.add_subcommand("run", "Launch the game at scene 0 and simulate it, printing its log");
    addNumber(runCmd, "--seconds", run.seconds, 0, kMaxSeconds, "Seconds of real time to simulate (default 30)");
    addPath(runCmd, "--content", runContent, "DIR", "Take the scenes and resources from DIR instead of the shipped content/")
        ->check(CLI::ExistingDirectory.description(""));
    CLI::Option* runData =
        addPath(runCmd, "--data-dir", runDataDir, "DIR", "Where the saved store lives (default: the player's)");
    addSeed(runCmd, run.seed);
    addNumber(runCmd, "--fps", run.fps, 1, 10000, "Frames per second of simulated time (default 60)");
    runCmd->add_flag("--realtime", run.realtime, "Pace the frames to the wall clock");
    runCmd->add_flag("--stats", run.stats, "Print frames run, simulated and wall seconds and their ratio");

    // busline scenario
    ScenarioOptions scenario;
    std::vector<std::string> files;
    std::string scnContent = BUSLINE_CONTENT_DIR, scnDataDir;
    CLI::App* scnCmd = cli.add_subcommand("scenario", "Run scenario files (see tests/scenarios/README.md)");
    scnCmd->add_option("files", files, "Scenario files")->required()->check(kNotEmpty)->type_name("FILE");
    addPath(scnCmd, "--content", scnContent, "DIR", "Take the scenes and resources from DIR instead of the shipped content/")
        ->check(CLI::ExistingDirectory.description(""));
    CLI::Option* scnData = addPath(scnCmd, "--data-dir", scnDataDir, "DIR",
                                   "Use DIR as the data directory of every file (default: a fresh temporary one each)");
    addSeed(scnCmd, scenario.seed);
    addNumber(scnCmd, "--fps", scenario.fps, 1, 10000, "Frames per second (default 60)");
    scnCmd->add_flag("--trace", scenario.trace, "Print scene loads, clicks, bound calls, sequences and log lines as they happen");
    scnCmd->add_flag("--stats", scenario.stats, "Print frames run, simulated and wall seconds and their ratio");
    scnCmd->add_flag("--window", scenario.window, "Show the game in a window as it runs (allows `screenshot \"FILE\"`)");

    // busline check-scenes
    std::string checkDir = BUSLINE_CONTENT_DIR;
    CLI::App* checkCmd = cli.add_subcommand("check-scenes", "Validate every scene and resource file, one line per problem");
    addPath(checkCmd, "dir", checkDir, "DIR", "Content directory (default: the shipped content/)");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    try {
        if (*runCmd) {
            run.contentDir = directory(runContent);
            if (*runData)
                run.dataDir = fs::path(runDataDir);
            return runGame(run, std::cout, std::cerr);
        }
        if (*scnCmd) {
            scenario.contentDir = directory(scnContent);
            if (*scnData)
                scenario.dataDir = fs::path(scnDataDir);
            if (scenario.window) {
                if (!frontend.openWindow) {
                    std::cerr << noWindowMessage() << "\n";
                    return 1;
                }
                scenario.openWindow = frontend.openWindow;
            }
            return runScenarios(files, scenario, std::cout, std::cerr);
        }
        if (*checkCmd)
            return checkScenes(checkDir, std::cout, std::cerr);
        // `busline` alone, or `busline play`.
        if (!frontend.play) {
            std::cerr << noWindowMessage() << "\n";
            return 1;
        }
        play.contentDir = directory(playContent);
        if (*playData)
            play.dataDir = fs::path(playDataDir);
        if (*shotOpt)
            play.screenshot = fs::path(playShot);
        return frontend.play(play);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "busline: internal error: " << engine::printable(e.what()) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace app::headless
