#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/headless/play_options.h"

// The readers of the command line's values, shared by every subcommand, and the one parser
// of the play options of `busline run` and `busline play`.
//
// Every value on the command line is read by one of these readers and checked by its
// validator, so that a kind of value reads the same wherever it appears: a number is decimal
// and finite, a whole number is decimal digits only (no sign, and a leading 0 is not octal),
// a path is never empty. A value that does not read is refused in one line naming the option.
namespace app::headless {

// A number from lo to hi into `target`.
CLI::Option* addNumber(CLI::App* app, const std::string& name, double& target, double lo, double hi, const std::string& help);
// `--seed N`: a whole number that fits in 64 bits.
CLI::Option* addSeed(CLI::App* app, std::optional<std::uint64_t>& target);
// A path that is not empty.
CLI::Option* addPath(CLI::App* app, const std::string& name, std::string& target, const char* typeName, const std::string& help);
// Refuses an empty value: an empty path would quietly mean the working directory.
const CLI::Validator& notEmpty();
// `--content DIR`: an existing directory.
CLI::Option* addContent(CLI::App* app, std::string& target);

// Absolute and without a trailing separator, so that messages can show paths relative to it.
std::filesystem::path directory(const std::string& dir);

// Which front end a play command is for: each has its own flags on top of the shared ones.
enum class PlayFront { Headless, Window };

// The options of `busline run` (headless) or `busline play` (the window): the constructor
// adds them to `command`; once the line is parsed, options() answers what it said.
class PlayCommand {
public:
    PlayCommand(CLI::App* command, PlayFront front);
    PlayCommand(const PlayCommand&) = delete;
    PlayCommand& operator=(const PlayCommand&) = delete;
    PlayOptions options() const;

private:
    PlayOptions options_;
    std::string content_, dataDir_, screenshot_;
    CLI::Option* dataOption_ = nullptr;
    CLI::Option* screenshotOption_ = nullptr;
};

}  // namespace app::headless
