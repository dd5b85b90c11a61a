#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/headless/commands.h"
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

    // busline play (also what `busline` alone does)
    PlayRequest play;
    std::string playContent = BUSLINE_CONTENT_DIR, playDataDir, playShot;
    std::uint64_t playSeed = 0;
    std::vector<int> windowed;
    CLI::App* playCmd = cli.add_subcommand("play", "Open the game in a window (the default)");
    playCmd->add_option("--content", playContent, "Take the scenes and resources from DIR instead of the shipped content/")
        ->check(CLI::ExistingDirectory);
    CLI::Option* playData = playCmd->add_option("--data-dir", playDataDir, "Where the saved store lives (default: the player's)");
    CLI::Option* playSeedOpt = playCmd->add_option("--seed", playSeed, "Seed of the game's random numbers (default 0)");
    CLI::Option* windowedOpt = playCmd->add_option("--windowed", windowed, "A window of W by H pixels (default 1280 720)")
                                   ->expected(2)
                                   ->check(CLI::Range(64, 16384));
    CLI::Option* fullscreenOpt = playCmd->add_flag("--fullscreen", play.fullscreen, "Fill the screen");
    windowedOpt->excludes(fullscreenOpt);
    CLI::Option* shotOpt = playCmd->add_option("--screenshot", playShot, "Write a PNG of the window, then quit");
    playCmd->add_option("--after", play.screenshotAfter, "Seconds of play before the screenshot (default 3)")
        ->check(CLI::NonNegativeNumber)
        ->needs(shotOpt);

    // busline run
    RunOptions run;
    std::string runContent = BUSLINE_CONTENT_DIR, runDataDir;
    std::uint64_t runSeed = 0;
    CLI::App* runCmd = cli.add_subcommand("run", "Launch the game at scene 0 and simulate it, printing its log");
    runCmd->add_option("--seconds", run.seconds, "Seconds of real time to simulate (default 30)")->check(CLI::NonNegativeNumber);
    runCmd->add_option("--content", runContent, "Take the scenes and resources from DIR instead of the shipped content/")
        ->check(CLI::ExistingDirectory);
    CLI::Option* runData = runCmd->add_option("--data-dir", runDataDir, "Where the saved store lives (default: the player's)");
    CLI::Option* runSeedOpt = runCmd->add_option("--seed", runSeed, "Seed of the game's random numbers (default 0)");
    runCmd->add_option("--fps", run.fps, "Frames per second of simulated time (default 60)")->check(CLI::Range(1.0, 10000.0));
    runCmd->add_flag("--realtime", run.realtime, "Pace the frames to the wall clock");
    runCmd->add_flag("--stats", run.stats, "Print frames run, simulated and wall seconds and their ratio");

    // busline scenario
    ScenarioOptions scenario;
    std::vector<std::string> files;
    std::string scnContent = BUSLINE_CONTENT_DIR, scnDataDir;
    std::uint64_t scnSeed = 0;
    CLI::App* scnCmd = cli.add_subcommand("scenario", "Run scenario files (see tests/scenarios/README.md)");
    scnCmd->add_option("files", files, "Scenario files")->required();
    scnCmd->add_option("--content", scnContent, "Take the scenes and resources from DIR instead of the shipped content/")
        ->check(CLI::ExistingDirectory);
    CLI::Option* scnData = scnCmd->add_option(
        "--data-dir", scnDataDir, "Use DIR as the data directory of every file (default: a fresh temporary one each)");
    CLI::Option* scnSeedOpt = scnCmd->add_option("--seed", scnSeed, "Seed of the game's random numbers (default 0)");
    scnCmd->add_option("--fps", scenario.fps, "Frames per second (default 60)")->check(CLI::Range(1.0, 10000.0));
    scnCmd->add_flag("--trace", scenario.trace, "Print scene loads, clicks, bound calls, sequences and log lines as they happen");
    scnCmd->add_flag("--stats", scenario.stats, "Print frames run, simulated and wall seconds and their ratio");
    scnCmd->add_flag("--window", scenario.window, "Show the game in a window as it runs (allows `screenshot \"FILE\"`)");

    // busline check-scenes
    std::string checkDir = BUSLINE_CONTENT_DIR;
    CLI::App* checkCmd = cli.add_subcommand("check-scenes", "Validate every scene and resource file, one line per problem");
    checkCmd->add_option("dir", checkDir, "Content directory (default: the shipped content/)");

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
            if (*runSeedOpt)
                run.seed = runSeed;
            return runGame(run, std::cout, std::cerr);
        }
        if (*scnCmd) {
            scenario.contentDir = directory(scnContent);
            if (*scnData)
                scenario.dataDir = fs::path(scnDataDir);
            if (*scnSeedOpt)
                scenario.seed = scnSeed;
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
        if (*playSeedOpt)
            play.seed = playSeed;
        if (windowed.size() == 2) {
            play.width = windowed[0];
            play.height = windowed[1];
        }
        if (*shotOpt)
            play.screenshot = fs::path(playShot);
        return frontend.play(play);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "busline: internal error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace app::headless
