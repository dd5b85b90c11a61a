// Scenario text, two ways, chosen by the input's first byte:
//
// - Any text: one scenario file through the runner, against the shipped content, in a fresh
//   game on an emptied data directory of this process's own. A file may ask for a week of
//   frames, so the run allows a few seconds of them and a few scene loads (the bounds below),
//   and every file it names stays inside folders it owns (records go to its own folder,
//   `load "FILE"` reads from the content only). Everything the runner prints goes nowhere.
// - A first byte of 0 (which no text file starts with): the rest is read line by line by the
//   lexer and the readers of checks, targets, fields and set-up commands alone, against the
//   game's registry, with no game played. A game costs milliseconds to start and a scenario
//   stops at its first bad line, while these readers take every line in microseconds; the
//   runner reaches them only one line per file.
//
// The readers promise to refuse bad words with a ScenarioError and nothing else; any other
// exception, and a token that quoteToken writes but lexLine does not read back as the same
// text, aborts, so the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/game/engine_factory.h"
#include "app/headless/checks.h"
#include "app/headless/fields.h"
#include "app/headless/lexer.h"
#include "app/headless/numbers.h"
#include "app/headless/runner.h"
#include "app/headless/services.h"
#include "app/headless/targets.h"

namespace {

namespace fs = std::filesystem;
using namespace app::headless;

// What one input may cost. Ten seconds of play at the runner's 60 frames a second: enough to
// boot into the menu (under four seconds) and press through it. Ten scenes loaded: the boot
// scene, the menu and a level take three, and a load costs as much as a hundred frames. The
// first 4 KiB of the text (cut at a line's end): a launch costs a few milliseconds, and a
// file of restarts must still end within a few seconds.
constexpr long long kMaxFrames = 600;
constexpr long long kMaxSceneLoads = 10;
constexpr std::size_t kMaxScenarioBytes = 4096;

struct Fixture {
    fs::path root;   // this process's own folder, removed when it ends
    fs::path data;   // the data directory, emptied after each input
    fs::path files;  // where records go, emptied after each input
    ScenarioOptions options;
};

Fixture* fixture = nullptr;

void emptyFolder(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
}

void removeRoot() {
    if (fixture) {
        std::error_code ec;
        fs::remove_all(fixture->root, ec);
    }
}

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz_scenario: %s\n", what.c_str());
    std::abort();
}

// Runs one reader; a refusal is what bad words get, anything else falls through to the fuzzer.
template <class Read>
void attempt(Read&& read) {
    try {
        read();
    } catch (const ScenarioError&) {
    }
}

void readLine(std::string_view line, const engine::Registry& registry) {
    const LexedLine lexed = lexLine(line);
    if (!lexed.error.empty() || lexed.tokens.empty())
        return;
    const std::vector<Token>& t = lexed.tokens;
    for (const Token& token : t) {
        const LexedLine back = lexLine(quoteToken(token.text));
        if (!back.error.empty() || back.tokens.size() != 1 || back.tokens.front().text != token.text)
            broken("quoteToken writes " + quoteToken(token.text) + ", which does not read back as one token");
    }
    const std::string& word = t.front().text;
    if (word == "expect" || word == "until") {
        std::size_t end = t.size();
        if (word == "until" && end >= 4 && !t[end - 2].quoted && t[end - 2].text == "within") {
            attempt([&] { readSeconds(t[end - 1], "the seconds to wait"); });
            end -= 2;
        }
        attempt([&] {
            const Check check = parseCheck(t, 1, end, registry);
            (void)expectation(check);
        });
    } else if (word == "ads" || word == "device" || word == "analytics") {
        attempt([&] { (void)parseServiceSetup(t); });
    }
    for (std::size_t i = 1; i < t.size(); ++i) {
        attempt([&] {
            std::size_t at = i;
            const FieldSpec field = parseField(t, at, t.size(), registry);
            (void)field.shown();
            (void)field.describeKind();
        });
        attempt([&] { (void)parseTarget(t[i], true, registry); });
        attempt([&] { (void)parseTarget(t[i], false, registry); });
        attempt([&] { (void)readNumber(t[i], "a number"); });
        attempt([&] { (void)readWhole(t[i], "a whole number"); });
        attempt([&] { (void)readSeconds(t[i], "seconds"); });
        (void)inQuotes(t[i].text);
    }
}

void readLines(std::string_view text) {
    const engine::Registry& registry = engine::Registry::global();
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        readLine(text.substr(0, end), registry);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    app::registerAllTypes();
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "busline-fuzz-scenario-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("fuzz_scenario: cannot make its folder");
        std::abort();
    }
    fixture = new Fixture;
    fixture->root = pattern;
    fixture->data = fixture->root / "data";
    fixture->files = fixture->root / "files";
    fs::create_directories(fixture->data);
    fs::create_directories(fixture->files);
    fixture->options.contentDir = BUSLINE_CONTENT_DIR;
    fixture->options.dataDir = fixture->data;
    fixture->options.maxFrames = kMaxFrames;
    fixture->options.maxSceneLoads = kMaxSceneLoads;
    fixture->options.filesInside = fixture->files;
    std::atexit(removeRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text.front() == '\0') {
        readLines(text.substr(1));
        return 0;
    }
    std::string_view scenario = text;
    if (scenario.size() > kMaxScenarioBytes) {
        scenario = scenario.substr(0, kMaxScenarioBytes);
        scenario = scenario.substr(0, scenario.rfind('\n') + 1);  // nothing when there is no line end
    }
    std::ostream sink(nullptr);  // takes every write and keeps nothing
    runScenarioText(scenario, "fuzz.scn", fixture->options.contentDir, fixture->options, sink, sink);
    emptyFolder(fixture->data);
    emptyFolder(fixture->files);
    return 0;
}
