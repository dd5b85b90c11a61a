/*
 * Reads and checks the option values that the subcommands share, and gathers the play options.
 * Each reader answers nullopt for text it can't take in full; the validators turn that into a
 * message, and the option callbacks then read the same text again, relying on the validator having
 * passed it. The add functions bind an option to a variable of the caller, which must outlive the
 * parse. PlayCommand ties these together: its constructor registers the options, the parse fills
 * its fields, and options() must be called after that.
 */
#include "app/headless/command_line.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/headless/lexer.h"
#include "app/headless/numbers.h"

namespace app::headless {

namespace fs = std::filesystem;

namespace {

// from_chars ignores the locale and takes no leading space or plus sign. Comparing end with the
// end of the text refuses "3x", and isfinite refuses "inf" and "nan", which from_chars itself
// accepts; "1e3" reads as 1000.
std::optional<double> readNumber(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// An unsigned from_chars takes no minus sign, base 10 reads "010" as 10, and a value past 64 bits
// comes back as an error instead of wrapping.
std::optional<std::uint64_t> readWhole(std::string_view s) {
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// An empty string from the validator means accepted. The bounds are captured by value because the
// validator is used long after this call returns.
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

// Compares as unsigned 64-bit numbers, so even the full seed range is checked exactly, which a
// double could not do.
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

}  // namespace

const CLI::Validator& notEmpty() {
    static const CLI::Validator kNotEmpty(
        [](std::string& s) -> std::string { return s.empty() ? "must not be empty" : std::string(); }, "");
    return kNotEmpty;
}

// Normalizing keeps a trailing separator: "content/" becomes /w/content/, whose filename is empty,
// and taking the parent drops the separator. The root comes out unchanged, since it is its own
// parent.
fs::path directory(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir, ec).lexically_normal();
    if (p.filename().empty() && p.has_parent_path())
        p = p.parent_path();
    return p;
}

// Dereferencing the reader's answer without a test holds because CLI11 runs the check before the
// callback; an option added without numberFrom would break that. The target keeps its default when
// the option is absent.
CLI::Option* addNumber(CLI::App* app, const std::string& name, double& target, double lo, double hi, const std::string& help) {
    return app
        ->add_option_function<std::string>(
            name, [&target](const std::string& s) { target = *readNumber(s); }, help)
        ->check(numberFrom(lo, hi))
        ->type_name(fmt::format("NUMBER in [{} - {}]", lo, hi));
}

// The target stays empty when --seed is absent, so a given 0 can be told from no seed at all.
CLI::Option* addSeed(CLI::App* app, std::optional<std::uint64_t>& target) {
    return app
        ->add_option_function<std::string>(
            "--seed", [&target](const std::string& s) { target = *readWhole(s); },
            "Seed of the game's random numbers (default 0)")
        ->check(wholeFrom(0, std::numeric_limits<std::uint64_t>::max()))
        ->type_name("N");
}

CLI::Option* addPath(CLI::App* app, const std::string& name, std::string& target, const char* typeName, const std::string& help) {
    return app->add_option(name, target, help)->check(notEmpty())->type_name(typeName);
}

CLI::Option* addContent(CLI::App* app, std::string& target) {
    return addPath(app, "--content", target, "DIR", "Take the scenes and resources from DIR instead of the shipped content/")
        ->check(CLI::ExistingDirectory.description(""));
}

// The options are bound to this object's own fields, so it must stay alive and in place until the
// parse is done; that is why the class can't be copied.
PlayCommand::PlayCommand(CLI::App* command, PlayFront front) : content_(BUSLINE_CONTENT_DIR) {
    PlayOptions& o = options_;
    if (front == PlayFront::Headless) {
        o.seconds = 30;
        addNumber(command, "--seconds", o.seconds, 0, kMaxSeconds, "Seconds of real time to simulate (default 30)");
    }
    addContent(command, content_);
    dataOption_ = addPath(command, "--data-dir", dataDir_, "DIR", "Where the saved store lives (default: the player's)");
    addSeed(command, o.seed);
    if (front == PlayFront::Headless) {
        addNumber(command, "--fps", o.fps, 1, 10000, "Frames per second of simulated time (default 60)");
        command->add_flag("--realtime", o.realtime, "Pace the frames to the wall clock");
        command->add_flag("--stats", o.stats, "Print frames run, simulated and wall seconds and their ratio");
        // The headless command ends here with screenshotOption_ still null, which options() has to
        // allow for.
        return;
    }
    // Exactly two values are needed, width then height, and each is checked on its own against 64
    // to 16384, so the narrowing to int loses nothing.
    CLI::Option* windowed = command
                                ->add_option_function<std::vector<std::string>>(
                                    "--windowed",
                                    [&o](const std::vector<std::string>& wh) {
                                        o.width = static_cast<int>(*readWhole(wh.at(0)));
                                        o.height = static_cast<int>(*readWhole(wh.at(1)));
                                    },
                                    "A window of W by H pixels (default 1280 720)")
                                ->expected(2)
                                ->check(wholeFrom(64, 16384))
                                ->type_name("PIXELS");
    CLI::Option* fullscreen = command->add_flag("--fullscreen", o.fullscreen, "Fill the screen");
    windowed->excludes(fullscreen);
    screenshotOption_ = addPath(command, "--screenshot", screenshot_, "FILE", "Write a PNG of the window, then quit");
    // Giving --after without --screenshot is refused, as the delay would have nothing to act on.
    addNumber(command, "--after", o.screenshotAfter, 0, kMaxSeconds, "Seconds of play before the screenshot (default 3)")
        ->needs(screenshotOption_);
}

PlayOptions PlayCommand::options() const {
    PlayOptions o = options_;
    o.contentDir = directory(content_);
    if (*dataOption_)
        o.dataDir = fs::path(dataDir_);
    // The pointer is tested before the option, because the headless command never creates it.
    if (screenshotOption_ && *screenshotOption_)
        o.screenshot = fs::path(screenshot_);
    return o;
}

}  // namespace app::headless
