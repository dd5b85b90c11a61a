/*
 * Turns the process arguments into one command's run and its exit code. runCommandLine first
 * declares the options of each subcommand, bound to locals that the parse fills in, then
 * dispatches on the subcommand that was given, with `play` and the bare command sharing the last
 * branch. The window is reached through the callbacks of Frontend, and where the needed one is
 * empty the answer is noWindowMessage and code 1. A bad command line is reported by CLI11 through
 * failureMessage, while an exception from a running command is caught here and answers 1.
 */
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "platform/core/printable.h"

#include "app/headless/command_line.h"
#include "app/headless/commands.h"
#include "app/headless/lexer.h"
#include "app/headless/runner.h"

#ifndef BUSLINE_VERSION
#define BUSLINE_VERSION "unknown"
#endif

namespace app::headless {

namespace fs = std::filesystem;

namespace {

// One line: the problem (it names the option) and where to look for the right form.
std::string failureMessage(const CLI::App* app, const CLI::Error& e) {
    // get_subcommands() without a filter answers the subcommands that were parsed, so a bad --fps
    // after `run` points to `busline run --help` and an error before any subcommand to `busline
    // --help`.
    std::string command = "busline";
    for (const CLI::App* sub : app->get_subcommands()) command += " " + sub->get_name();
    return fmt::format("{} (see {} --help)\n", engine::printable(e.what()), command);
}
}  // namespace

// Works on the text of the path alone, without touching the file. With /w as the working
// directory, /w/content/a.json shows as content/a.json, while /x/a.json would start with ".." and
// stays whole, as does a path that is already relative.
std::string shownPath(const fs::path& path) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec || !path.is_absolute())
        return path.string();
    fs::path rel = path.lexically_relative(cwd);
    // The relative path is empty when the two have no common root, such as two Windows drives;
    // that test must come first because *begin() needs an element.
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
    // Zero subcommands must be allowed for plain `busline` to reach the play branch below.
    cli.require_subcommand(0, 1);
    cli.failure_message(failureMessage);

    // busline play (also what `busline` alone does)
    CLI::App* playCmd = cli.add_subcommand("play", "Open the game in a window (the default)");
    PlayCommand play(playCmd, PlayFront::Window);

    // busline run
    CLI::App* runCmd = cli.add_subcommand("run", "Launch the game at scene 0 and simulate it, printing its log");
    PlayCommand run(runCmd, PlayFront::Headless);

    // busline scenario
    ScenarioOptions scenario;
    std::vector<std::string> files;
    std::string scnContent = BUSLINE_CONTENT_DIR, scnDataDir;
    CLI::App* scnCmd = cli.add_subcommand("scenario", "Run scenario files (see tests/scenarios/README.md)");
    scnCmd->add_option("files", files, "Scenario files")->required()->check(notEmpty())->type_name("FILE");
    addContent(scnCmd, scnContent);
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
        // --help and --version arrive as exceptions too; exit prints their text and answers 0, and
        // for real errors answers a nonzero code.
        return cli.exit(e);
    }

    try {
        if (*runCmd)
            return runGame(run.options(), std::cout, std::cerr);
        if (*scnCmd) {
            scenario.contentDir = directory(scnContent);
            // Set only when the option was given, since an empty data directory stands for the
            // default that the help describes.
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
        return frontend.play(play.options());
    } catch (const std::exception& e) {
        // What the command printed so far goes out before the error, so the two keep their order
        // on a shared terminal.
        std::cout.flush();
        std::cerr << "busline: internal error: " << engine::printable(e.what()) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace app::headless
