#pragma once

#include <string_view>
#include <vector>

#include "app/headless/lexer.h"
#include "app/headless/session.h"

// The commands of a scenario file, as one table: each command word is one entry, with the
// function that reads its words and runs it on the session. The entries live by subject:
//   commands_game.cpp     the game's life: seed, store, boot, load, run, frames, restart,
//                         crash, screenshot, and the simulated services (ads, ad, app, …)
//   commands_player.cpp   what the player does: press, slide, type, call, enter, leave,
//                         touch, drive, route, key, click, record
//   commands_checks.cpp   set, expect, until
// and the table that orders them is in scenario_commands.cpp.
namespace app::headless {

struct ScenarioCommand {
    std::string_view word;
    std::string_view shown;  // as the list of commands names it ("try press")
    // Reads the line's words (the command's own word first) and runs it; throws
    // ScenarioError when the line cannot run.
    void (*run)(Session& session, const std::vector<Token>& words);
};

// Runs one line; an unknown command is a ScenarioError naming every command.
void runCommand(Session& session, const std::vector<Token>& words);

// `too few words: write USAGE` / `too many words: write USAGE` unless there are min to max words.
void arity(const std::vector<Token>& words, std::size_t min, std::size_t max, const char* usage);

// The entries, in the order an unknown command lists them.
extern const ScenarioCommand kSeedCommand, kStoreCommand, kBootCommand, kLoadCommand, kRunCommand, kFramesCommand,
    kRestartCommand, kCrashCommand, kAdsCommand, kAdCommand, kAppCommand, kDeviceCommand, kAnalyticsCommand, kScreenshotCommand;
extern const ScenarioCommand kPressCommand, kTryCommand, kSlideCommand, kTypeCommand, kCallCommand, kEnterCommand, kLeaveCommand,
    kTouchCommand, kDriveCommand, kRouteCommand, kKeyCommand, kClickCommand, kRecordCommand, kPadCommand;
extern const ScenarioCommand kSetCommand, kExpectCommand, kUntilCommand;

}  // namespace app::headless
