// The commands of the game's life: its seed and saved store, booting and loading scenes,
// running time, restarts and crashes, screenshots, and the simulated services.
#include <algorithm>
#include <charconv>
#include <climits>

#include <fmt/format.h>

#include "platform/core/scene_manager.h"

#include "app/headless/commands.h"
#include "app/headless/numbers.h"
#include "app/headless/scenario_commands.h"

namespace app::headless {

namespace fs = std::filesystem;

namespace {

using Words = std::vector<Token>;

// Each form checks its word count before it touches the saved store, so a malformed line changes
// nothing.
void store(Session& s, const Words& t) {
    static const char* usage = "store int|float|string KEY VALUE, store delete KEY or store clear";
    if (t.size() < 2)
        throw ScenarioError(fmt::format("too few words: write {}", usage));
    const std::string& what = t[1].text;
    engine::SavedStore& saved = s.engine().store();
    if (what == "clear") {
        arity(t, 2, 2, "store clear");
        return saved.deleteAll();
    }
    if (what == "delete") {
        arity(t, 3, 3, "store delete KEY");
        return saved.deleteKey(t[2].text);
    }
    if (what == "int") {
        arity(t, 4, 4, "store int KEY VALUE");
        // Read as long long first, so that a value outside 32 bits is refused by name instead of
        // wrapping: 2147483647 is stored, 2147483648 is an error.
        long long v = readWhole(t[3], "an int value");
        if (v < INT32_MIN || v > INT32_MAX)
            throw ScenarioError(fmt::format("{} does not fit in an int", t[3].raw));
        return saved.setInt(t[2].text, static_cast<std::int32_t>(v));
    }
    if (what == "float") {
        arity(t, 4, 4, "store float KEY VALUE");
        return saved.setFloat(t[2].text, static_cast<float>(readNumber(t[3], "a float value")));
    }
    if (what == "string") {
        arity(t, 4, 4, "store string KEY VALUE");
        return saved.setString(t[2].text, t[3].text);
    }
    throw ScenarioError(fmt::format("unknown store command {}: write {}", t[1].raw, usage));
}

// Loads scene 0 directly through loadNow, where load asks for a scene and then runs frames until
// it arrives.
void boot(Session& s) {
    engine::Engine& e = s.engine();
    fs::path scene0 = e.scenes().scenePath(0);
    std::error_code ec;
    if (!fs::exists(scene0, ec))
        throw ScenarioError(fmt::format("cannot boot: there is no scene 0 ({} does not exist)", shownPath(scene0)));
    s.checkScene(scene0, fmt::format("scenes/{}", scene0.filename().string()), "boot");
    // The length of the log before the load; errorsSince uses it to report the errors of this load
    // and not those of earlier commands.
    std::size_t mark = s.log.lines.size();
    if (!e.scenes().loadNow(0))
        throw ScenarioError(fmt::format("cannot boot: {}", s.errorsSince(mark)));
    // Set only after the load succeeded; from then on the seed command is refused.
    s.booted = true;
}

// Requests the scene by build index or by file, then runs frames until the engine's count of scene
// loads changes. Missing files and bad indexes are refused before the request, so they cost no
// frames.
void load(Session& s, const Token& what) {
    engine::Engine& e = s.engine();
    long long index = 0;
    auto& scenes = e.scenes();
    // Comparing this count, and not the scene's name, also notices a reload of the scene that is
    // already active.
    std::uint64_t before = e.sceneLoads();
    std::size_t mark = s.log.lines.size();
    std::string shown;
    // Only an unquoted whole number is a build index: `load 2` means scene 2, while `load "2"`
    // means a file named 2.
    if (!what.quoted && engine::parseIntText(what.text, index)) {
        // Clamped before the narrowing to int, since 4294967296 would otherwise wrap to 0 and find
        // scene 0; here it asks for 1000. Negative indexes all become -1. An empty path then means
        // there is no such scene.
        fs::path file = scenes.scenePath(static_cast<int>(std::clamp<long long>(index, -1, 1000)));
        if (file.empty())
            throw ScenarioError(fmt::format("there is no scene with build index {} (0 to {})", index, scenes.sceneCount() - 1));
        std::error_code ec;
        if (!fs::exists(file, ec))
            throw ScenarioError(fmt::format("there is no scene {}: {} does not exist", index, shownPath(file)));
        shown = fmt::format("scene {}", index);
        s.checkScene(file, fmt::format("scenes/{}", file.filename().string()), "load");
        scenes.loadScene(static_cast<int>(index));
    } else {
        fs::path file = s.namedFile(what.text, s.baseDir(), "the scene file");
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            throw ScenarioError(
                fmt::format("there is no scene file {} ({} does not exist)", inQuotes(what.text), shownPath(file)));
        shown = inQuotes(what.text);
        s.checkScene(file, what.text, "load");
        scenes.loadSceneFile(fs::absolute(file, ec).lexically_normal());
    }
    // The new scene comes in at the end of a frame; a scene with mistakes never does.
    for (long long i = 0, n = std::max<long long>(1, s.framesFor(1.0)); i < n && e.sceneLoads() == before; ++i) {
        // At least one frame runs, even at a frame rate where a second rounds to none, and at most
        // one second's worth.
        s.frame();
        // Stops early once this load has logged an error, instead of using up the second.
        // log.errors counts the errors of the whole scenario file, so it only spares the search
        // while there are none; the mark decides whether one belongs to this load.
        if (e.sceneLoads() == before && s.log.errors > 0 && !s.errorsSince(mark).empty())
            break;
    }
    // Prefers the errors logged since the mark as the reason, and falls back to a general one when
    // the scene stayed away silently.
    if (e.sceneLoads() == before) {
        std::string why = s.errorsSince(mark);
        throw ScenarioError(fmt::format("cannot load {}: {}", shown, why.empty() ? "it never became the active scene" : why));
    }
    // The scene has only just become active here, so it is settled before the next command can
    // look at it.
    s.settleNewScene();
    s.booted = true;
}

// A PNG of what the window shows; the file name is taken from the working directory.
void screenshot(Session& s, const Token& file) {
    // Tested first because a headless session has no window to call below.
    if (!s.window())
        throw ScenarioError("screenshot needs the window: run the scenario with --window");
    if (file.text.empty())
        throw ScenarioError("screenshot needs a file name");
    std::string why;
    if (!s.window()->screenshot(s.namedFile(file.text, s.writtenFilesDir(), "the screenshot"), &why))
        throw ScenarioError(fmt::format("cannot write the screenshot {}: {}", inQuotes(file.text), why));
    s.trace(fmt::format("screenshot {}", inQuotes(file.text)));
}

// Any seed `--seed` takes: a whole number from 0 to 18446744073709551615, in decimal.
std::uint64_t readSeed(const Token& t) {
    // The sign is taken off first, so that -5 can be told it is below 0 instead of not being a
    // number. A second sign is left for from_chars to refuse, so "--5" is not a whole number.
    std::string_view digits = t.text;
    const bool negative = digits.starts_with('-');
    if (negative)
        digits.remove_prefix(1);
    std::uint64_t seed = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seed, 10);
    // On overflow from_chars still moves end past all the digits but leaves seed at 0. So
    // 18446744073709551616 is reported as too large, while the same digits followed by a letter
    // fail the end test and are no number.
    const bool tooLarge = ec == std::errc::result_out_of_range;
    if (digits.empty() || end != digits.data() + digits.size() || (ec != std::errc() && !tooLarge))
        throw ScenarioError(fmt::format("the seed must be a whole number, got {}", t.raw));
    // -0 passes as 0. The overflow test is needed beside seed != 0, because a huge negative number
    // leaves seed at 0 as well.
    if (negative && (seed != 0 || tooLarge))
        throw ScenarioError("the seed cannot be below 0");
    if (tooLarge)
        throw ScenarioError(fmt::format("the seed must be at most 18446744073709551615, got {}", t.raw));
    return seed;
}

// `ads …`, `device …`, `analytics …`: the set-up holds for this game and every later launch.
void setup(Session& s, const Words& t) {
    // Parsing comes before any effect, so a line with a mistake is neither applied nor remembered.
    ServiceSetup setup = parseServiceSetup(t);
    s.trace(setup.shown);
    setup.apply(s.engine());
    // Moved into the list last, since the trace and apply above still need it.
    s.setups.push_back(std::move(setup));
}

}  // namespace

// The seed is kept in the session as well as given to the running game's generator. Refusing it
// after boot keeps a game from changing its random numbers midway.
const ScenarioCommand kSeedCommand{"seed", "seed", [](Session& s, const Words& t) {
                                       arity(t, 2, 2, "seed N");
                                       if (s.booted)
                                           throw ScenarioError("seed comes before boot (or after a restart or crash)");
                                       s.seed = readSeed(t[1]);
                                       s.engine().random().seed(s.seed);
                                   }};

const ScenarioCommand kStoreCommand{"store", "store", store};

const ScenarioCommand kBootCommand{"boot", "boot", [](Session& s, const Words& t) {
                                       arity(t, 1, 1, "boot");
                                       boot(s);
                                   }};

const ScenarioCommand kLoadCommand{"load", "load", [](Session& s, const Words& t) {
                                       arity(t, 2, 2, "load N or load \"FILE\"");
                                       load(s, t[1]);
                                   }};

// Time is turned into a whole number of frames by framesFor, so the real length depends on the
// session's frame rate.
const ScenarioCommand kRunCommand{"run", "run", [](Session& s, const Words& t) {
                                      arity(t, 2, 2, "run SECONDS");
                                      s.frames(s.framesFor(readSeconds(t[1], "the seconds to run")));
                                  }};

const ScenarioCommand kFramesCommand{
    "frames", "frames", [](Session& s, const Words& t) {
        arity(t, 2, 2, "frames N");
        long long n = readWhole(t[1], "the number of frames");
        // The upper bound is the longest allowed time multiplied by the frame rate, so doubling
        // --fps doubles the frames allowed. The comparison is made in double because that product
        // may not be whole.
        if (n < 0 || static_cast<double>(n) > kMaxSeconds * s.options().fps)
            throw ScenarioError(fmt::format("the number of frames must be between 0 and a week's worth, got {}", t[1].raw));
        s.frames(n);
    }};

// Shares relaunch with crash; the flag alone tells the two apart, true being the crash.
const ScenarioCommand kRestartCommand{"restart", "restart", [](Session& s, const Words& t) {
                                          arity(t, 1, 1, "restart");
                                          s.relaunch(false);
                                      }};

const ScenarioCommand kCrashCommand{"crash", "crash", [](Session& s, const Words& t) {
                                        arity(t, 1, 1, "crash");
                                        s.relaunch(true);
                                    }};

const ScenarioCommand kScreenshotCommand{"screenshot", "screenshot", [](Session& s, const Words& t) {
                                             arity(t, 2, 2, "screenshot \"FILE\"");
                                             screenshot(s, t[1]);
                                         }};

// ads, device and analytics share one handler, which passes on the whole line, so the first word
// tells parseServiceSetup which service is meant.
const ScenarioCommand kAdsCommand{"ads", "ads", setup};
const ScenarioCommand kDeviceCommand{"device", "device", setup};
const ScenarioCommand kAnalyticsCommand{"analytics", "analytics", setup};

const ScenarioCommand kAdCommand{
    "ad", "ad close", [](Session& s, const Words& t) {
        // The size is tested first in both the condition and the message, as t[1] exists only when
        // there are two words.
        if (t.size() < 2 || t[1].quoted || t[1].text != "close")
            throw ScenarioError(fmt::format("{}: write ad close", t.size() < 2 ? "too few words" : "unexpected " + t[1].raw));
        arity(t, 2, 2, "ad close");
        // With no ad to close, the step fails like an unmet expectation instead of throwing
        // ScenarioError: the line is well formed, and it is the game that is in another state.
        if (!closeShowingAd(s.engine()))
            return s.fail("a full-screen ad on screen to close", "no full-screen ad on screen");
        s.trace("ad close");
        s.frame();  // the close lands at the service step
    }};

const ScenarioCommand kAppCommand{
    "app", "app", [](Session& s, const Words& t) {
        static const char* usage = "app background or app foreground";
        // Only the two bare words pass, so the comparison with "foreground" below can take
        // anything else to be background.
        if (t.size() < 2 || t[1].quoted || (t[1].text != "background" && t[1].text != "foreground"))
            throw ScenarioError(fmt::format("{}: write {}", t.size() < 2 ? "too few words" : "unexpected " + t[1].raw, usage));
        arity(t, 2, 2, usage);
        s.trace(fmt::format("app {}", t[1].text));
        sendAppState(s.engine(), t[1].text == "foreground");
        s.frame();  // the notice arrives at the service step
    }};

}  // namespace app::headless
