/*
 * Dispatches one lexed scenario line: the first word picks an entry from the table, and that
 * entry's function gets the session and the whole word list. The same table supplies the names in
 * the unknown-command message, so lookup and message cannot drift apart.
 */
#include "app/headless/scenario_commands.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

namespace app::headless {

namespace {

// Every command, in the order an unknown command lists them: a new command is one entry here.
const ScenarioCommand* const kCommands[] = {
    &kSeedCommand,   &kStoreCommand,  &kBootCommand,  &kLoadCommand,  &kRunCommand,    &kFramesCommand,    &kRestartCommand,
    &kCrashCommand,  &kPressCommand,  &kTryCommand,   &kSlideCommand, &kTypeCommand,   &kCallCommand,      &kEnterCommand,
    &kLeaveCommand,  &kTouchCommand,  &kDriveCommand, &kRouteCommand, &kKeyCommand,    &kPadCommand,       &kClickCommand,
    &kRecordCommand, &kAdsCommand,    &kAdCommand,    &kAppCommand,   &kDeviceCommand, &kAnalyticsCommand, &kScreenshotCommand,
    &kSetCommand,    &kExpectCommand, &kUntilCommand,
};

}  // namespace

void arity(const std::vector<Token>& tokens, std::size_t min, std::size_t max, const char* usage) {
    // The command's own word counts when the whole line is passed: `ads latency 2` is three words.
    if (tokens.size() < min || tokens.size() > max)
        throw ScenarioError(fmt::format("{}: write {}", tokens.size() < min ? "too few words" : "too many words", usage));
}

void runCommand(Session& session, const std::vector<Token>& t) {
    // There must be at least one word, since front() on an empty vector is undefined; Session::run
    // skips lines without tokens before it gets here.
    const Token& word = t.front();
    // A quoted word is never a command's name.
    auto found = word.quoted ? std::end(kCommands)
                             : std::find_if(std::begin(kCommands), std::end(kCommands),
                                            [&](const ScenarioCommand* c) { return c->word == word.text; });
    if (found != std::end(kCommands))
        return (*found)->run(session, t);
    // Built only on failure, from `shown` and not `word`, as the two may differ.
    std::string all;
    for (const ScenarioCommand* c : kCommands) all += (all.empty() ? "" : ", ") + std::string(c->shown);
    throw ScenarioError(fmt::format("unknown command {} (one of: {})", word.raw, all));
}

}  // namespace app::headless
