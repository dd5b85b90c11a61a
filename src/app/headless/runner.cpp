/*
 * Runs scenario scripts against the game and counts what held and what failed. Each file gets a
 * Session, which splits the text into lines, the lines into tokens, and hands them to the command
 * named by the first word; commands act on the engine directly or through the Player, and game
 * time passes in frame(). A failed check or command is counted and the script goes on, while an
 * exception ends that file. A restart or crash replaces the engine and the Player but keeps the
 * data directory, log history, service set-ups and counts. The files' totals decide the exit code.
 */
#include "app/headless/runner.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

#include <fmt/format.h>

#include "platform/controls/keyboard.h"
#include "platform/controls/pointer.h"
#include "platform/core/file_read.h"
#include "platform/core/printable.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/services/ad_network.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"

#include "app/game/engine_factory.h"
#include "app/headless/checks.h"
#include "app/headless/commands.h"
#include "app/headless/fields.h"
#include "app/headless/lexer.h"
#include "app/headless/player.h"
#include "app/headless/services.h"
#include "app/headless/targets.h"

namespace app::headless {

namespace fs = std::filesystem;

namespace {

// A fresh, empty data directory for one scenario file, removed afterwards.
class TemporaryDirectory {
public:
    // mkdtemp writes the name it chose over the X's in the string's own buffer and creates the
    // directory. When it fails, path_ stays empty, which is how run() learns that there is no
    // directory.
    TemporaryDirectory() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / "busline-scenario-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data()))
            path_ = made;
    }
    ~TemporaryDirectory() {
        if (!path_.empty()) {
            // With an error_code a directory that cannot be removed is passed over; the throwing
            // form would end the program from inside a destructor.
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    // A copy would be a second owner that removes the directory while the first still uses it.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

double parseNumber(const Token& t, const char* what) {
    double v = 0;
    // Infinity and NaN are refused here because the range checks of the callers could not catch a
    // NaN: it is neither below the lower bound nor above the upper one, so it would pass both.
    if (!engine::parseFloatText(t.text, v) || !std::isfinite(v))
        throw ScenarioError(fmt::format("{} must be a number, got {}", what, t.raw));
    return v;
}

long long parseWhole(const Token& t, const char* what) {
    long long v = 0;
    if (!engine::parseIntText(t.text, v))
        throw ScenarioError(fmt::format("{} must be a whole number, got {}", what, t.raw));
    return v;
}

// The longest stretch of game time one command may ask for (a week).
constexpr double kMaxSeconds = 7 * 24 * 3600.0;

// Both ends are allowed: 0 and 604800. The upper bound also keeps the later conversion to frames
// small, at 60 frames per second at most 36288000.
double parseSeconds(const Token& t, const char* what) {
    double v = parseNumber(t, what);
    if (v < 0)
        throw ScenarioError(fmt::format("{} cannot be below 0, got {}", what, t.raw));
    if (v > kMaxSeconds)
        throw ScenarioError(fmt::format("{} cannot be above a week ({} s), got {}", what, kMaxSeconds, t.raw));
    return v;
}

// The counts include the command word itself, so a command with one argument, such as `run
// SECONDS`, has an arity of 2.
void arity(const std::vector<Token>& tokens, std::size_t min, std::size_t max, const char* usage) {
    if (tokens.size() < min || tokens.size() > max)
        throw ScenarioError(fmt::format("{}: write {}", tokens.size() < min ? "too few words" : "too many words", usage));
}

// Why a widget takes no input from the player right now.
std::string whyNotPressable(const engine::Selectable& s) {
    // Activity is looked at first. An object that is active itself but not in the hierarchy must
    // have an inactive ancestor, and the message says so.
    if (!s.gameObject().activeInHierarchy())
        return s.gameObject().activeSelf() ? "inactive (an ancestor is inactive)" : "inactive";
    if (!s.enabled())
        return fmt::format("its {} is disabled", s.typeName());
    if (!s.interactable)
        return "not interactable";
    // This is what remains once activity, the enabled flag and `interactable` are ruled out, so
    // the answer holds only for a widget whose isPressable() has just returned false.
    return "blocked by a CanvasGroup";
}

// The run of one scenario file. The counters, the log history and the set-ups are never cleared,
// so a Session serves a single run. The options and both streams are held by reference and must
// outlive it.
class Session {
public:
    Session(const ScenarioOptions& options, std::string file, fs::path baseDir, std::ostream& out, std::ostream& err)
        : options_(options), file_(std::move(file)), baseDir_(std::move(baseDir)), out_(out), err_(err) {
        // The fixed time step of every frame; the frame rate must be above 0.
        dt_ = 1.0 / options_.fps;
        seed_ = options_.seed.value_or(0);
    }
    // Stops the engine while all members are still alive. log_ is declared after engine_ and would
    // be destroyed before it, yet the engine's log listener writes into log_. After a completed
    // run the engine is already gone and this changes nothing.
    ~Session() { stopEngine(); }

    FileResult run(std::string_view text) {
        auto wallStart = std::chrono::steady_clock::now();
        if (options_.dataDir) {
            dataDir_ = *options_.dataDir;
        } else {
            temp_ = std::make_unique<TemporaryDirectory>();
            dataDir_ = temp_->path();
            if (dataDir_.empty()) {
                error(0, "cannot make a temporary data directory");
                return finish(wallStart);
            }
        }
        // Every launch of this file (the game restarted, or crashed and started again) uses
        // the one claim, as one process would.
        auto claim = engine::DataDirLock::claim(dataDir_);
        if (claim.inUse) {
            error(0, claim.problem);
            temp_.reset();
            return finish(wallStart);
        }
        // Kept in a member so that the claim outlasts each single engine: relaunch() swaps the
        // engine and leaves the lock alone.
        dataDirLock_ = std::move(claim.lock);
        startEngine();
        // A byte-order mark some editors write at the start of a file is not part of the first line.
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        if (text.starts_with(kByteOrderMark))
            text.remove_prefix(kByteOrderMark.size());
        std::istringstream in{std::string(text)};
        std::string lineText;
        int number = 0;
        while (std::getline(in, lineText)) {
            // Counted before the line is looked at, so lines without tokens count too and messages
            // carry the number an editor shows.
            ++number;
            line_ = number;
            LexedLine lexed = lexLine(lineText);
            if (!lexed.error.empty()) {
                error(number, lexed.error);
                break;
            }
            if (lexed.tokens.empty())
                continue;
            try {
                command(lexed.tokens);
            } catch (const ScenarioError& e) {
                error(number, e.what());
                break;
            } catch (const std::exception& e) {
                // Whatever else a command throws is put down to the game, but it ends the file in
                // the same way, as the state after it cannot be relied on by the lines that
                // follow.
                error(number, fmt::format("the game failed while running this line: {}", e.what()));
                break;
            }
        }
        // The order matters: quitting writes the store into the data directory, so the engine goes
        // first, then the claim on the directory, then the directory itself if it was a temporary
        // one.
        stopEngine();
        dataDirLock_.reset();
        temp_.reset();
        return finish(wallStart);
    }

private:
    // ---------------------------------------------------------------- reporting

    FileResult finish(std::chrono::steady_clock::time_point wallStart) {
        // Simulated time is worked out from the frame count rather than summed up, so no rounding
        // piles up: 90 frames at 60 per second give 1.5 s. The count runs on over restarts and
        // crashes.
        result_.frames = frames_;
        result_.simulatedSeconds = static_cast<double>(frames_) * dt_;
        result_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        return result_;
    }

    // Reports a check or command that did not come out as wanted, at the line being run. It does
    // not throw, so the script goes on with the next line, and callers must return by themselves.
    void fail(const std::string& expected, const std::string& got) {
        ++result_.failed;
        // The other stream is flushed before this one is written, so that messages keep their
        // order when both go to the same terminal; error() does the same the other way round.
        err_.flush();
        // Every message may hold text from the file or the game (names, strings): shown escaped.
        out_ << engine::printable(fmt::format("{}:{}: expected {}, got {}", file_, line_, expected, got)) << "\n";
        out_.flush();
    }

    // Called by expect and until alone: a command such as press that works adds nothing to the
    // passed count.
    void pass() { ++result_.passed; }

    // Unlike fail() this also marks the file as erred, and it takes the line as an argument
    // because some errors come before the first line. It counts as a failure too: two failed
    // checks and then an error make three failed.
    void error(int line, const std::string& message) {
        ++result_.failed;
        result_.erred = true;
        out_.flush();
        err_ << engine::printable(fmt::format("{}:{}: error: {}", file_, line, message)) << "\n";
        err_.flush();
    }

    void trace(const std::string& what) {
        if (!options_.trace)
            return;
        // With no engine there is no clock to ask, so the last game's final time is used. That
        // happens while an engine is being destroyed, when its last log lines still come through
        // noteLog().
        double t = engine_ ? engine_->time().unscaledTime : lastTime_;
        out_ << engine::printable(fmt::format("trace {:9.3f} {}", t, what)) << "\n";
        out_.flush();
    }

    // ---------------------------------------------------------------- the game

    void startEngine() {
        // Builds one launch of the game on the current data directory and seed, without loading a
        // scene: that is left to boot or load. The log listener, the Player, the set-ups and the
        // window are attached in this order before any frame runs.
        engine::EngineConfig config;
        config.contentDir = options_.contentDir;
        config.dataDir = dataDir_;
        config.seed = seed_;
        config.echoLog = false;
        engine_ = makeEngine(std::move(config));
        // A new launch has no scene yet, which makes the seed command allowed again.
        booted_ = false;
        // What was logged during construction had no listener, so it is fetched here before the
        // listener is set; later lines arrive one by one.
        for (const auto& l : engine_->log().lines()) noteLog(l);
        engine_->log().setListener([this](const engine::LogLine& l) { noteLog(l); });
        player_ = std::make_unique<Player>(
            *engine_, options_.fps, [this] { frame(); }, [this](const std::string& s) { trace(s); });
        // The scenario's set-up of the simulated services holds for every launch, before it boots.
        for (const auto& s : setups_) s.apply(*engine_);
        // A window is opened only when one was asked for and the caller supplied a way to open it;
        // otherwise the scenario runs on without one and window_ stays null.
        if (options_.window && options_.openWindow) {
            std::string why;
            window_ = options_.openWindow(*engine_, &why);
            if (!window_)
                throw ScenarioError(fmt::format("cannot open the window: {}", why.empty() ? "no reason given" : why));
        }
        // The hooks below do nothing but trace, so they are not installed when tracing is off.
        if (!options_.trace)
            return;
        engine_->onBoundCall = [this](const engine::Object& target, const engine::MethodInfo& method, const engine::Arg& arg) {
            // A bound call can aim at a component or at the object itself. The type starts out as
            // "GameObject" and is replaced when the target turns out to be a component.
            std::string where, type = "GameObject";
            if (auto* c = dynamic_cast<const engine::Component*>(&target)) {
                where = c->gameObject().path();
                type = c->typeName();
            } else if (auto* g = dynamic_cast<const engine::GameObject*>(&target)) {
                where = g->path();
            }
            std::string a = argumentText(arg);
            trace(fmt::format("call {}.{}({}) on {}", type, method.name, a, where));
        };
        engine_->scheduler().onSequenceStart = [this](const engine::Behaviour& b, std::string_view name) {
            trace(fmt::format("sequence {}.{} on {}", b.typeName(), name.empty() ? "(unnamed)" : std::string(name),
                              b.gameObject().path()));
        };
        engine_->scenes().onSceneLoaded = [this](int index, const std::string& name) {
            trace(index >= 0 ? fmt::format("scene {} loaded ({})", index, inQuotes(name))
                             : fmt::format("scene {} loaded (not in the build list)", inQuotes(name)));
        };
    }

    void stopEngine() {
        if (engine_) {
            // Read before the engine goes: unique_ptr's reset empties engine_ first and destroys
            // the engine afterwards, so lines logged while it quits are traced with this time.
            lastTime_ = engine_->time().unscaledTime;
            // The events live in the engine's own system and vanish with it. They are appended to
            // those of earlier launches, so that checks after a restart can still see them.
            if (auto* a = engine_->system<engine::Analytics>())
                analytics_.events.insert(analytics_.events.end(), a->events().begin(), a->events().end());
        }
        // The Player was built with a reference to the engine, so it has to go before the engine
        // does.
        player_.reset();
        window_.reset();  // before its engine goes
        engine_.reset();
    }

    void noteLog(const engine::LogLine& l) {
        // The history is kept with or without tracing, because the checks and errorsSince() read
        // it. It grows over all launches, so a position in it stays valid after a restart.
        log_.add(l);
        if (options_.trace)
            trace(fmt::format("log [{}] {}", engine::logLevelName(l.level), l.text));
    }

    // The one place where the engine is stepped. The Player also gets it as a callback, so frames
    // run inside enter or drive are counted, recorded and shown in the window like the rest. The
    // Player acts before the step, so held keys count in this frame, and writes its recordings
    // after it.
    void frame() {
        const std::uint64_t loads = engine_->sceneLoads();
        player_->beforeFrame();
        engine_->frame(dt_);
        ++frames_;
        player_->afterFrame();
        if (window_)
            window_->afterFrame();
        // The count of scene loads is compared rather than a name or index, so loading the same
        // scene again also counts as a new one.
        freshScene_ = engine_->sceneLoads() != loads;
        // A recording that could not write its row ends the scenario through an exception,
        // whichever command was running the frame.
        if (!player_->recordingFailure().empty())
            throw ScenarioError(player_->recordingFailure());
    }
    // A scene that came in at the end of the last frame has not started its scripts yet
    // (they start at the next frame's update): one more frame, so that `load` and
    // `until scene` hand over a scene that is up and running, as a player would see it.
    void settleNewScene() {
        if (freshScene_)
            frame();
    }
    void frames(long long n) {
        for (long long i = 0; i < n; ++i) frame();
    }
    // Rounds to the nearest frame. At 60 frames per second 0.5 s gives 30, 0.01 s gives 1 and
    // 0.005 s gives 0, so callers that need a frame to run must ask for at least one themselves.
    long long framesFor(double seconds) const { return std::llround(seconds * options_.fps); }

    // Made afresh over the current engine for each use, since a relaunch replaces the engine that
    // an older one would refer to.
    Lookup lookup() const { return Lookup(*engine_); }
    const engine::Registry& registry() const { return engine_->registry(); }

    // Error lines logged since `from`, joined for one message.
    std::string errorsSince(std::size_t from) const {
        // `from` is a size of log_.lines noted earlier. An empty result means that no error was
        // logged since, and callers test for that.
        std::string out;
        for (std::size_t i = from; i < log_.lines.size(); ++i)
            if (log_.lines[i].level == engine::LogLevel::Error)
                out += (out.empty() ? "" : "; ") + log_.lines[i].text;
        return out;
    }

    // ---------------------------------------------------------------- commands

    void command(const std::vector<Token>& t) {
        // A command word in quotes becomes an empty string and so matches none of the names below:
        // `"boot"` is not boot. The reference keeps the temporary string alive to the end of the
        // function.
        const Token& word = t.front();
        const std::string& w = word.quoted ? std::string() : word.text;
        if (w == "seed")
            return seed(t);
        if (w == "store")
            return store(t);
        // Here and below the comma runs arity() first; it throws on a wrong word count, so the
        // command behind it can index its tokens freely.
        if (w == "boot")
            return arity(t, 1, 1, "boot"), boot();
        if (w == "load")
            return arity(t, 2, 2, "load N or load \"FILE\""), load(t[1]);
        if (w == "run") {
            arity(t, 2, 2, "run SECONDS");
            return frames(framesFor(parseSeconds(t[1], "the seconds to run")));
        }
        if (w == "frames") {
            arity(t, 2, 2, "frames N");
            long long n = parseWhole(t[1], "the number of frames");
            // The limit is compared as a double because the frame rate may be a fraction. At 60
            // frames per second it is 36288000 frames.
            if (n < 0 || static_cast<double>(n) > kMaxSeconds * options_.fps)
                throw ScenarioError(fmt::format("the number of frames must be between 0 and a week's worth, got {}", t[1].raw));
            return frames(n);
        }
        if (w == "restart")
            return arity(t, 1, 1, "restart"), relaunch(false);
        if (w == "crash")
            return arity(t, 1, 1, "crash"), relaunch(true);
        if (w == "press")
            return arity(t, 2, 2, "press TARGET"), press(t[1], false);
        if (w == "try") {
            // `try` has no meaning of its own, only together with the plain word press, which
            // moves the target one token further along.
            if (t.size() < 2 || t[1].text != "press" || t[1].quoted)
                throw ScenarioError("try goes with press: write try press TARGET");
            return arity(t, 3, 3, "try press TARGET"), press(t[2], true);
        }
        if (w == "slide")
            return arity(t, 3, 3, "slide TARGET VALUE"), slide(t[1], t[2]);
        if (w == "type")
            return arity(t, 3, 3, "type TARGET \"TEXT\""), type(t[1], t[2]);
        if (w == "call")
            return arity(t, 2, 3, "call Type.method [ARG]"), call(t);
        if (w == "enter")
            return arity(t, 2, 2, "enter TARGET"), enter(t[1]);
        if (w == "leave")
            return arity(t, 2, 2, "leave TARGET"), leave(t[1]);
        if (w == "touch")
            return arity(t, 2, 2, "touch TARGET"), touch(t[1]);
        if (w == "drive")
            return drive(t);
        if (w == "key")
            return key(t);
        if (w == "click")
            return click(t);
        if (w == "record")
            return record(t);
        if (w == "set")
            return set(t);
        if (w == "expect")
            return expect(t);
        if (w == "until")
            return until(t);
        if (isServiceSetup(w))
            return setup(t);
        if (w == "ad")
            return adClose(t);
        if (w == "app")
            return appState(t);
        if (w == "screenshot")
            return arity(t, 2, 2, "screenshot \"FILE\""), screenshot(t[1]);
        throw ScenarioError(fmt::format(
            "unknown command {} (one of: seed, store, boot, load, run, frames, restart, crash, press, try press, slide, "
            "type, call, enter, leave, touch, drive, key, click, record, ads, ad close, app, device, analytics, screenshot, "
            "set, expect, until)",
            word.raw));
    }

    void seed(const std::vector<Token>& t) {
        arity(t, 2, 2, "seed N");
        if (booted_)
            throw ScenarioError("seed comes before boot (or after a restart or crash)");
        long long n = parseWhole(t[1], "the seed");
        if (n < 0)
            throw ScenarioError("the seed cannot be below 0");
        // Kept for the launches to come and also given to the running engine, which was already
        // built with the earlier seed.
        seed_ = static_cast<std::uint64_t>(n);
        engine_->random().seed(seed_);
    }

    void store(const std::vector<Token>& t) {
        static const char* usage = "store int|float|string KEY VALUE, store delete KEY or store clear";
        if (t.size() < 2)
            throw ScenarioError(fmt::format("too few words: write {}", usage));
        const std::string& what = t[1].text;
        // Works on the running game's own store, before or after boot, so the game sees the change
        // without a restart.
        engine::SavedStore& s = engine_->store();
        if (what == "clear") {
            arity(t, 2, 2, "store clear");
            return s.deleteAll();
        }
        if (what == "delete") {
            arity(t, 3, 3, "store delete KEY");
            return s.deleteKey(t[2].text);
        }
        if (what == "int") {
            arity(t, 4, 4, "store int KEY VALUE");
            long long v = parseWhole(t[3], "an int value");
            // The value is read as a 64-bit number and checked before it is narrowed, so
            // 3000000000 is refused instead of turning into some other int.
            if (v < INT32_MIN || v > INT32_MAX)
                throw ScenarioError(fmt::format("{} does not fit in an int", t[3].raw));
            return s.setInt(t[2].text, static_cast<std::int32_t>(v));
        }
        if (what == "float") {
            arity(t, 4, 4, "store float KEY VALUE");
            return s.setFloat(t[2].text, static_cast<float>(parseNumber(t[3], "a float value")));
        }
        if (what == "string") {
            arity(t, 4, 4, "store string KEY VALUE");
            return s.setString(t[2].text, t[3].text);
        }
        throw ScenarioError(fmt::format("unknown store command {}: write {}", t[1].raw, usage));
    }

    // Problems of a scene file, read the way the scene manager will read it; each file
    // that reads well is read only once.
    void checkScene(const fs::path& file, const std::string& shown, const std::string& what) {
        std::error_code ec;
        // An absolute path with its dots resolved, so that the same file reached through two
        // spellings is read once.
        fs::path key = fs::absolute(file, ec).lexically_normal();
        if (checkedScenes_.count(key.string()))
            return;
        std::vector<std::string> problems;
        // Only the list of problems matters here; what was read is dropped, and the scene manager
        // reads the file again when it loads the scene.
        engine::readSceneFile(file, shown, registry(), engine_->assets(), problems);
        if (problems.empty()) {
            // Only a file without problems is remembered. The set outlives a relaunch, so a file
            // that passed is not read here again in this scenario.
            checkedScenes_.insert(key.string());
            return;
        }
        std::string list;
        for (auto p : problems) {
            // Each problem may begin with the file's name, which the message below already gives
            // once. For a file shown as `a`, the problem `a: no name` is cut to `no name`.
            if (p.rfind(shown + ": ", 0) == 0)
                p = p.substr(shown.size() + 2);
            list += (list.empty() ? "" : "; ") + p;
        }
        throw ScenarioError(fmt::format("cannot {} {}: {} {}: {}", what, shown, problems.size(),
                                        problems.size() == 1 ? "problem" : "problems", list));
    }

    void boot() {
        fs::path scene0 = engine_->scenes().scenePath(0);
        std::error_code ec;
        if (!fs::exists(scene0, ec))
            throw ScenarioError(fmt::format("cannot boot: there is no scene 0 ({} does not exist)", shownPath(scene0)));
        // Read beforehand so that mistakes are listed in the scenario's own message instead of
        // having to be picked out of the game's log.
        checkScene(scene0, fmt::format("scenes/{}", scene0.filename().string()), "boot");
        // Marks the end of the log, so that only errors logged by this load are quoted when it
        // fails.
        std::size_t mark = log_.lines.size();
        if (!engine_->scenes().loadNow(0))
            throw ScenarioError(fmt::format("cannot boot: {}", errorsSince(mark)));
        // Reached without running a frame: the first run, frames or other waiting command starts
        // the scene's time.
        booted_ = true;
    }

    void load(const Token& what) {
        long long index = 0;
        auto& scenes = engine_->scenes();
        // The wait below ends when this count changes, which also works when the scene asked for
        // is the one already active.
        std::uint64_t before = engine_->sceneLoads();
        std::size_t mark = log_.lines.size();
        std::string shown;
        // Only an unquoted whole number is a build index; `load "3"` looks for a file named 3.
        if (!what.quoted && engine::parseIntText(what.text, index)) {
            // Clamped before it is narrowed to int, so 5000000000 asks for index 1000 and not for
            // whatever number the cast would leave.
            fs::path file = scenes.scenePath(static_cast<int>(std::clamp<long long>(index, -1, 1000)));
            if (file.empty())
                throw ScenarioError(
                    fmt::format("there is no scene with build index {} (0 to {})", index, scenes.sceneCount() - 1));
            std::error_code ec;
            if (!fs::exists(file, ec))
                throw ScenarioError(fmt::format("there is no scene {}: {} does not exist", index, shownPath(file)));
            shown = fmt::format("scene {}", index);
            checkScene(file, fmt::format("scenes/{}", file.filename().string()), "load");
            scenes.loadScene(static_cast<int>(index));
        } else {
            fs::path file = what.text;
            // A relative scene file is looked up from the directory of the scenario file, so a
            // scenario can be started from anywhere.
            if (file.is_relative())
                file = baseDir_ / file;
            std::error_code ec;
            if (!fs::is_regular_file(file, ec))
                throw ScenarioError(
                    fmt::format("there is no scene file {} ({} does not exist)", inQuotes(what.text), shownPath(file)));
            shown = inQuotes(what.text);
            checkScene(file, what.text, "load");
            scenes.loadSceneFile(fs::absolute(file, ec).lexically_normal());
        }
        // The new scene comes in at the end of a frame; a scene with mistakes never does.
        for (long long i = 0, n = std::max<long long>(1, framesFor(1.0)); i < n && engine_->sceneLoads() == before; ++i) {
            // The wait lasts a second of game time at most, 60 frames at 60 per second, and one
            // frame at least even when the rate is so low that a second rounds to none.
            frame();
            // An error logged since the mark ends the wait early. The plain error count is asked
            // first, which saves going through the log on every frame while there has been no
            // error at all.
            if (engine_->sceneLoads() == before && log_.errors > 0 && !errorsSince(mark).empty())
                break;
        }
        if (engine_->sceneLoads() == before) {
            std::string why = errorsSince(mark);
            throw ScenarioError(fmt::format("cannot load {}: {}", shown, why.empty() ? "it never became the active scene" : why));
        }
        settleNewScene();
        // Loading a scene directly counts as booting, so the seed can no longer be changed.
        booted_ = true;
    }

    // A PNG of what the window shows; the file name is taken from the working directory.
    void screenshot(const Token& file) {
        if (!window_)
            throw ScenarioError("screenshot needs the window: run the scenario with --window");
        if (file.text.empty())
            throw ScenarioError("screenshot needs a file name");
        std::string why;
        // The file name is used as written, without baseDir_, unlike the scene files of load.
        if (!window_->screenshot(fs::path(file.text), &why))
            throw ScenarioError(fmt::format("cannot write the screenshot {}: {}", inQuotes(file.text), why));
        trace(fmt::format("screenshot {}", inQuotes(file.text)));
    }

    void relaunch(bool crash) {
        trace(crash ? "crash" : "restart");
        // The game must be abandoned before stopEngine(), whose destruction of the engine would
        // otherwise be a normal quit that writes out the store.
        if (crash)
            engine_->abandon();  // no write-out and no script hooks: the process just died
        stopEngine();
        // The new launch finds the same data directory, seed and service set-ups, but no scene:
        // the script has to boot or load again.
        startEngine();
    }

    // ---------------------------------------------------------------- the player

    void press(const Token& token, bool optional) {
        // Parsed outside the try block, so a target that is written wrongly is an error even for
        // `try press`, which forgives only a button that is missing or cannot be pressed.
        TargetSpec target = parseTarget(token, true, registry());
        Lookup look = lookup();
        engine::Button* button = nullptr;
        try {
            if (target.kind == TargetSpec::Kind::Call) {
                auto buttons = look.buttonsCalling(target);
                if (buttons.empty()) {
                    if (optional)
                        return;
                    throw LookupFailure(fmt::format("no button's click list calls {}", target.written));
                }
                // Several buttons may call the same method, for instance on screens of which one
                // is showing. The first that can be pressed is taken; if none can, the first of
                // all stays chosen, so that the failure below has a button to describe.
                button = buttons.front();
                for (engine::Button* b : buttons)
                    if (b->isPressable()) {
                        button = b;
                        break;
                    }
            } else {
                Resolved r = look.resolve(target);
                button = Lookup::componentOf<engine::Button>(r);
                if (!button)
                    throw LookupFailure(fmt::format("{} has no Button", Lookup::describe(target.written, r)));
            }
        } catch (const LookupFailure&) {
            // An optional press treats a button that is not there like one that is not pressable:
            // it does nothing and counts nothing.
            if (optional)
                return;
            throw;
        }
        if (!button->isPressable()) {
            if (!optional)
                fail(fmt::format("{} to be pressable", target.written), whyNotPressable(*button));
            return;
        }
        // The path is taken and traced before the press, because the click may remove the button
        // or start a scene change, and the calls it makes should appear after it in the trace.
        std::string path = button->gameObject().path();
        trace(path == target.written ? fmt::format("press {}", path) : fmt::format("press {} ({})", target.written, path));
        button->press();
    }

    // The widget of type W the player would use, or a failed command (null) when it takes no input.
    template <class W>
    W* widget(const Token& token, const char* kinds) {
        TargetSpec target = parseTarget(token, false, registry());
        Resolved r = lookup().resolve(target);
        W* w = Lookup::componentOf<W>(r);
        if (!w)
            throw LookupFailure(fmt::format("{} has no {}", Lookup::describe(target.written, r), kinds));
        return w;
    }

    // When this returns false the failure has already been reported and counted, so callers only
    // return.
    bool takesInput(const engine::Selectable& s, const Token& token) {
        if (s.isPressable())
            return true;
        fail(fmt::format("{} to take input", token.raw), whyNotPressable(s));
        return false;
    }

    void slide(const Token& token, const Token& value) {
        double v = parseNumber(value, "the value");
        TargetSpec target = parseTarget(token, false, registry());
        Resolved r = lookup().resolve(target);
        // A Slider is tried before a Scrollbar; an object with both has its Slider moved.
        if (auto* s = Lookup::componentOf<engine::Slider>(r)) {
            if (takesInput(*s, token)) {
                trace(fmt::format("slide {} to {}", target.written, numberText(v)));
                s->setValue(static_cast<float>(v));
            }
            return;
        }
        if (auto* b = Lookup::componentOf<engine::Scrollbar>(r)) {
            if (takesInput(*b, token)) {
                trace(fmt::format("slide {} to {}", target.written, numberText(v)));
                b->setValue(static_cast<float>(v));
            }
            return;
        }
        throw LookupFailure(fmt::format("{} has no Slider or Scrollbar", Lookup::describe(target.written, r)));
    }

    void type(const Token& token, const Token& text) {
        auto* field = widget<engine::InputField>(token, "InputField");
        if (!takesInput(*field, token))
            return;
        trace(fmt::format("type {} into {}", inQuotes(text.text), token.raw));
        // The player types the whole text, then leaves the field.
        field->setText(text.text);
        field->submit();
    }

    void call(const std::vector<Token>& t) {
        TargetSpec target = parseTarget(t[1], true, registry());
        if (target.kind != TargetSpec::Kind::Call)
            throw ScenarioError(fmt::format("call names a bound method: write call Type.method [ARG], got {}", t[1].raw));
        // The argument may be part of the target or follow it as a token of its own, but not both,
        // as it would be unclear which one counts.
        if (target.arg && t.size() > 2)
            throw ScenarioError("give the argument once: call Type.method ARG");
        const engine::TypeInfo& type = lookup().type(target.name);
        if (!type.isComponent)
            throw ScenarioError(fmt::format("call needs a component type; {} is not one", target.name));
        const engine::MethodInfo* method = type.findMethod(target.member);
        std::optional<Token> argToken = target.arg;
        if (t.size() > 2)
            argToken = t[2];
        engine::EventCall c;
        c.method = method;
        if (argToken) {
            c.arg = lookup().argument(*argToken, *method);
            c.hasArg = true;
        } else if (method->arg != engine::ArgKind::None) {
            // Only a method that takes an argument reaches this: leaving it out is fine for the
            // others.
            throw ScenarioError(
                fmt::format("{} takes {}: write call {} ARG", target.written, engine::argKindName(method->arg), target.written));
        }
        // The call goes to the first component of the type that the lookup finds, so with several
        // in the scene the script cannot choose among them.
        engine::Component* self = lookup().first(type);
        if (!self)
            throw LookupFailure(fmt::format("no {} component exists", target.name));
        c.target = engine::Ref<engine::Object>(self);
        // Through an event list, as a scene's bound call runs: under the fault guard.
        engine::EventList list;
        list.calls.push_back(c);
        list.invoke();
    }

    void enter(const Token& token) {
        TargetSpec target = parseTarget(token, false, registry());
        Resolved r = lookup().resolve(target);
        // The Player runs the frames while it waits. An entry that does not come in time is a
        // failed command, as is a missing exit in leave(), so the script continues.
        PlayerOutcome o = player_->enter(target.written, r);
        if (!o.ok)
            fail(o.expected, o.got);
    }

    void leave(const Token& token) {
        TargetSpec target = parseTarget(token, false, registry());
        Resolved r = lookup().resolve(target);
        PlayerOutcome o = player_->leave(target.written, r);
        if (!o.ok)
            fail(o.expected, o.got);
    }

    void touch(const Token& token) {
        TargetSpec target = parseTarget(token, false, registry());
        Resolved r = lookup().resolve(target);
        // Unlike enter and leave this has no outcome to check: whether the game reacted is for a
        // later expect to find out.
        player_->touch(target.written, r);
    }

    void drive(const std::vector<Token>& t) {
        static const char* usage = "drive throttle T [brake B] [steer S] [handbrake H] for SECONDS";
        DriveInputs in;
        bool haveFor = false, haveThrottle = false;
        double seconds = 0;
        std::size_t i = 1;
        // Reads the value after the word at `i`, checks its range and steps over both. For `drive
        // throttle 0.5 brake 1 for 3` the index goes from 1 to 3, 5 and 7, which is the number of
        // tokens and ends the loop.
        auto value = [&](const char* what, double lo, double hi) {
            if (i + 1 >= t.size())
                throw ScenarioError(fmt::format("{} needs a value: write {}", what, usage));
            double v = parseNumber(t[i + 1], what);
            if (v < lo || v > hi)
                throw ScenarioError(fmt::format("{} must be between {} and {}, got {}", what, lo, hi, t[i + 1].raw));
            i += 2;
            return v;
        };
        while (i < t.size()) {
            // The parts may come in any order. A second throttle or for falls through to the error
            // at the end, while a repeated brake, steer or handbrake replaces the earlier value.
            const std::string& k = t[i].text;
            if (k == "throttle" && !haveThrottle) {
                in.throttle = static_cast<float>(value("throttle", 0, 1));
                haveThrottle = true;
            } else if (k == "brake") {
                in.brake = static_cast<float>(value("brake", 0, 1));
            } else if (k == "steer") {
                in.steer = static_cast<float>(value("steer", -1, 1));
            } else if (k == "handbrake") {
                in.handbrake = static_cast<float>(value("handbrake", 0, 1));
            } else if (k == "for" && !haveFor) {
                seconds = value("for", 0, kMaxSeconds);
                haveFor = true;
            } else {
                throw ScenarioError(fmt::format("unexpected {}: write {}", t[i].raw, usage));
            }
        }
        // Only throttle and the duration are required; inputs left out stay at 0.
        if (!haveThrottle || !haveFor)
            throw ScenarioError(fmt::format("too few words: write {}", usage));
        PlayerOutcome o = player_->drive(in, seconds);
        if (!o.ok)
            fail(o.expected, o.got);
    }

    // ---------------------------------------------------------------- keys, pointer, records

    // `key NAME for SECONDS`, `key tap NAME`, `key down NAME`, `key up NAME`: the key as the
    // window hands it to the game. NAME may take several words (`Left Shift`).
    void key(const std::vector<Token>& t) {
        static const char* usage = "key NAME for SECONDS, key tap NAME, key down NAME or key up NAME";
        enum class Way { For, Tap, Down, Up };
        Way way = Way::For;
        std::size_t from = 1, to = t.size();
        // In quotes, tap, down and up are not taken as ways to press but as part of a key's name.
        const std::string second = t.size() > 1 && !t[1].quoted ? t[1].text : std::string();
        if (second == "tap" || second == "down" || second == "up") {
            way = second == "tap" ? Way::Tap : second == "down" ? Way::Down : Way::Up;
            from = 2;
        }
        double seconds = 0;
        if (way == Way::For) {
            // The duration is always the last two tokens, which leaves everything before them for
            // the name. In `key Left Shift for 2` there are five tokens, `for` is at 3, and `to`
            // drops to 3, so the name is made of tokens 1 and 2.
            if (to < 4 || t[to - 2].quoted || t[to - 2].text != "for")
                throw ScenarioError(fmt::format("{}: write {}", to < 2 ? "too few words" : "how long is the key held", usage));
            seconds = parseSeconds(t[to - 1], "the seconds to hold the key");
            to -= 2;
        }
        if (from >= to)
            throw ScenarioError(fmt::format("too few words: write {}", usage));
        std::string name;
        for (std::size_t i = from; i < to; ++i) name += (i > from ? " " : "") + t[i].text;
        const engine::Key k = engine::keyFromLabel(name);
        if (k == engine::Key::None)
            throw ScenarioError(fmt::format("{} is no key (keys: {})", inQuotes(name), engine::keyLabelsHint()));
        // Downs and ups have to pair up. Pressing a key that an earlier `key down` still holds is
        // refused, since the release at the end of a tap would also end that longer hold.
        const bool held = player_->keyHeld(k);
        if (way == Way::Up) {
            if (!held)
                throw ScenarioError(fmt::format("{} is not held: key down {} first", name, name));
            trace(fmt::format("key up {}", name));
            return player_->keyUp(k);
        }
        if (held)
            throw ScenarioError(fmt::format("{} is held already: key up {} first", name, name));
        if (way == Way::Down) {
            trace(fmt::format("key down {}", name));
            return player_->keyDown(k);
        }
        trace(way == Way::Tap ? fmt::format("key tap {}", name) : fmt::format("key {} for {} s", name, numberText(seconds)));
        player_->keyDown(k);
        // The frames run between down and up, which is when the game can see the key held: one for
        // a tap, 15 for 0.25 s at 60 frames per second.
        frames(way == Way::Tap ? 1 : framesFor(seconds));
        player_->keyUp(k);
    }

    // `click X Y [for SECONDS]` at a point of the screen, `click TARGET [for SECONDS]` at the
    // centre of a canvas object: the pointer goes down there, stays down for one frame (or
    // that long), and comes up at the same point.
    void click(const std::vector<Token>& t) {
        static const char* usage = "click X Y [for SECONDS] or click TARGET [for SECONDS]";
        std::size_t end = t.size();
        double seconds = 0;
        // The shortest form with a duration, `click TARGET for SECONDS`, has four tokens. Once the
        // duration is cut off, two tokens mean a target and three mean a point.
        if (end >= 4 && !t[end - 2].quoted && t[end - 2].text == "for") {
            seconds = parseSeconds(t[end - 1], "the seconds to hold the click");
            end -= 2;
        }
        if (end < 2 || end > 3)
            throw ScenarioError(fmt::format("{}: write {}", end < 2 ? "too few words" : "too many words", usage));
        engine::Vector2 at;
        std::string shown;
        engine::GameObject* target = nullptr;
        std::string written;
        if (end == 3) {
            const double x = parseNumber(t[1], "the x of the click");
            const double y = parseNumber(t[2], "the y of the click");
            // The edges belong to the screen: both 0 and the full width or height are accepted.
            if (x < 0 || x > kScreenSize.x || y < 0 || y > kScreenSize.y)
                throw ScenarioError(fmt::format("the click must be on the {} x {} screen, got {} {}", kScreenSize.x,
                                                kScreenSize.y, t[1].raw, t[2].raw));
            at = {static_cast<float>(x), static_cast<float>(y)};
            shown = fmt::format("{} {}", numberText(x), numberText(y));
        } else {
            TargetSpec spec = parseTarget(t[1], false, registry());
            Resolved r = lookup().resolve(spec);
            // Puts the object's point into `at`, on the same screen size that the Player's pointer
            // uses, or returns false when no canvas gives it one.
            if (!engine::screenPointOf(*r.object, kScreenSize, at))
                throw LookupFailure(fmt::format("{} is not on a canvas", Lookup::describe(spec.written, r)));
            target = r.object;
            written = spec.written;
            shown = fmt::format("{} (at {} {})", written, numberText(at.x), numberText(at.y));
        }
        // Checked before the pointer moves, so a click under a full-screen ad is a failed command
        // and sends nothing to the game.
        if (auto* net = engine_->system<engine::ads::AdNetwork>(); net && net->showing())
            return fail(fmt::format("the click on {} to reach the game", shown),
                        fmt::format("a full-screen ad covers the screen ({})", net->showingName()));
        if (target && !target->activeInHierarchy())
            return fail(fmt::format("{} to take the click", written),
                        target->activeSelf() ? "inactive (an ancestor is inactive)" : "inactive");
        engine::Pointer::Press p = player_->pointerDown(at);
        // At least one frame runs even without a duration, so the game has a frame in which the
        // pointer is down.
        frames(std::max<long long>(1, framesFor(seconds)));
        engine::Selectable* clicked = player_->pointerUp(at);
        // The object that took the press, or failing that the one the pointer hit; null means that
        // there was nothing at that point.
        const engine::GameObject* took = p.taker ? p.taker : p.hit.object;
        trace(fmt::format("click {}: {}", shown,
                          clicked ? fmt::format("{} clicked", clicked->gameObject().path())
                          : took  ? fmt::format("{} took it", took->path())
                                  : std::string("nothing there")));
        // A click on bare coordinates names no object it should reach, so whatever it met is only
        // traced.
        if (!target)
            return;
        auto within = [](const engine::GameObject& inner, const engine::GameObject& outer) {
            return &inner == &outer || inner.transform().isChildOf(outer.transform());
        };
        // Related in either direction is good enough: a click on a button may land on its label,
        // and a click aimed at the label may be taken by the button above it in the hierarchy. An
        // unrelated object in front is a failure.
        if (!took || (!within(*took, *target) && !within(*target, *took)))
            return fail(fmt::format("the click on {} to reach it", shown),
                        took ? fmt::format("{} took it", took->path()) : std::string("nothing there takes the pointer"));
        // The click reached the right place but the widget there refused it. `p.taker` is followed
        // only when `refused` is set.
        if (auto* s = p.refused ? p.taker->getComponent<engine::Selectable>() : nullptr)
            fail(fmt::format("{} to take the click", written), whyNotPressable(*s));
    }

    // `record TARGET every SECONDS [to "FILE"]`: a CSV of the target's course; `record stop`
    // ends every recording.
    void record(const std::vector<Token>& t) {
        static const char* usage = "record TARGET every SECONDS [to \"FILE\"] or record stop";
        if (t.size() == 2 && !t[1].quoted && t[1].text == "stop") {
            trace("record stop");
            return player_->stopRecordings();
        }
        // Four tokens are the form without a file name, six the one with `to "FILE"`.
        if (t.size() != 4 && t.size() != 6)
            throw ScenarioError(fmt::format("{}: write {}", t.size() < 4 ? "too few words" : "too many words", usage));
        if (t[2].quoted || t[2].text != "every")
            throw ScenarioError(fmt::format("unexpected {}: write {}", t[2].raw, usage));
        if (t.size() == 6 && (t[4].quoted || t[4].text != "to"))
            throw ScenarioError(fmt::format("unexpected {}: write {}", t[4].raw, usage));
        const double every = parseSeconds(t[3], "the seconds between rows");
        const long long everyFrames = framesFor(every);
        // An interval that rounds to no frames is refused: at 60 frames per second 0.005 s is too
        // short, while 0.01 s rounds up to one frame and is accepted.
        if (everyFrames < 1)
            throw ScenarioError(
                fmt::format("the seconds between rows must be at least one frame ({} s), got {}", numberText(dt_), t[3].raw));
        // Counts recordings with a file name of their own as well, so the number in a default name
        // tells which record command of the scenario it came from.
        ++recordings_;
        fs::path file;
        if (t.size() == 6) {
            if (t[5].text.empty())
                throw ScenarioError("record needs a file name after to");
            file = t[5].text;
        } else {
            std::string stem = fs::path(file_).stem().string();
            if (stem.empty())
                stem = "record";
            // The name comes from the scenario's file name without its directory, so it lands in
            // the working directory. For `trips/loop.txt` the first recording is `loop.csv` and
            // the second `loop-2.csv`.
            file = recordings_ == 1 ? stem + ".csv" : fmt::format("{}-{}.csv", stem, recordings_);
        }
        TargetSpec spec = parseTarget(t[1], false, registry());
        Resolved r = lookup().resolve(spec);
        std::string why;
        if (!player_->record(spec.written, r, everyFrames, file, why))
            throw ScenarioError(fmt::format("cannot write the record {}: {}", inQuotes(file.string()), why));
    }

    // ---------------------------------------------------------------- services

    void setup(const std::vector<Token>& t) {
        ServiceSetup s = parseServiceSetup(t);
        trace(s.shown);
        s.apply(*engine_);
        // Applied at once for the running game and kept for startEngine(), which applies the kept
        // ones again in the order they were written. It is stored last, so a set-up that throws is
        // not kept.
        setups_.push_back(std::move(s));
    }

    void adClose(const std::vector<Token>& t) {
        if (t.size() < 2 || t[1].quoted || t[1].text != "close")
            throw ScenarioError(fmt::format("{}: write ad close", t.size() < 2 ? "too few words" : "unexpected " + t[1].raw));
        arity(t, 2, 2, "ad close");
        // Having no ad to close is a failed command rather than an error, and then no frame is
        // run.
        if (!closeShowingAd(*engine_))
            return fail("a full-screen ad on screen to close", "no full-screen ad on screen");
        trace("ad close");
        frame();  // the close lands at the service step
    }

    void appState(const std::vector<Token>& t) {
        static const char* usage = "app background or app foreground";
        if (t.size() < 2 || t[1].quoted || (t[1].text != "background" && t[1].text != "foreground"))
            throw ScenarioError(fmt::format("{}: write {}", t.size() < 2 ? "too few words" : "unexpected " + t[1].raw, usage));
        arity(t, 2, 2, usage);
        trace(fmt::format("app {}", t[1].text));
        sendAppState(*engine_, t[1].text == "foreground");
        frame();  // the notice arrives at the service step
    }

    // ---------------------------------------------------------------- setting fields

    // `set Type.field [on TARGET] VALUE`: what a scene or a script could write into a field.
    void set(const std::vector<Token>& t) {
        static const char* usage = "set Type.field [on TARGET] VALUE";
        std::size_t at = 1;
        // parseField moves `at` past the field and its optional target; every token from there on
        // belongs to the value.
        FieldSpec f = parseField(t, at, t.size(), registry());
        if (at >= t.size())
            throw ScenarioError(fmt::format("too few words: write {}", usage));
        std::vector<Token> values(t.begin() + static_cast<std::ptrdiff_t>(at), t.end());
        // For the kinds that take a single value: returns it, or throws when there are none or
        // several.
        auto one = [&]() -> const Token& {
            if (values.size() != 1)
                throw ScenarioError(
                    fmt::format("{} is {}: write one value after it, got {}", f.written, f.describeKind(), values.size()));
            return values.front();
        };
        Lookup look = lookup();
        std::string shown;
        if (f.kind == FieldSpec::Kind::Scalar) {
            const Token& v = one();
            FieldAccess(f, look).setText(v);
            shown = v.raw;
        } else if (f.kind == FieldSpec::Kind::Numbers) {
            std::size_t want = f.isNumber() ? 1 : f.components.size();
            // A vector whose first component is named `r` is a colour, and a colour may be written
            // with its last number left out.
            const bool colour = f.isVector() && f.components.front() == "r";
            if (values.size() != want && !(colour && values.size() + 1 == want))
                throw ScenarioError(fmt::format("{} is {}: write {} {}, got {}", f.written, f.describeKind(), want,
                                                want == 1 ? "number" : "numbers", values.size()));
            std::vector<double> numbers;
            for (const Token& v : values) numbers.push_back(parseNumber(v, "each number"));
            // Only a shortened colour gets here with a number missing, and the last one becomes 1:
            // for a field with four components, `1 0 0` is set as 1 0 0 1.
            if (numbers.size() < want)
                numbers.push_back(1);
            FieldAccess(f, look).setNumbers(numbers);
            for (const Token& v : values) shown += (shown.empty() ? "" : " ") + v.raw;
        } else if (f.kind == FieldSpec::Kind::Reference && !f.list) {
            const Token& v = one();
            engine::Object* o = nullptr;
            // The plain word none clears the reference; `"none"` in quotes looks for an object of
            // that name.
            if (v.quoted || v.text != "none") {
                Resolved r = look.resolve(parseTarget(v, false, registry()));
                // A target that names a component sets that component, otherwise the object
                // itself. The cast gives both branches of the choice a common type.
                o = r.component ? static_cast<engine::Object*>(r.component) : r.object;
            }
            FieldAccess(f, look).setObject(o, v.raw);
            shown = v.raw;
        } else {
            throw ScenarioError(
                fmt::format("set takes plain values, vectors, colours, numbers of a list and references; {} is {}", f.written,
                            f.kind == FieldSpec::Kind::Reference ? "an item of a list of references" : f.describeKind()));
        }
        trace(fmt::format("set {} to {}", f.shown(), shown));
    }

    // ---------------------------------------------------------------- checks

    void expect(const std::vector<Token>& t) {
        Check c = parseCheck(t, 1, t.size(), registry());
        // Evaluated once, against the game as it stands, with no frame run. A lookup that fails is
        // not caught here, whereas until() takes it as not fulfilled yet.
        Outcome o = evaluate(c, *engine_, log_, analytics_);
        if (o.holds)
            pass();
        else
            fail(o.expected, o.got);
    }

    void until(const std::vector<Token>& t) {
        std::size_t end = t.size();
        double seconds = 120;
        // Without `within SECONDS` the wait is 120 s of game time. The two words are cut off
        // before the rest is parsed as a check.
        if (end >= 4 && !t[end - 2].quoted && t[end - 2].text == "within") {
            seconds = parseSeconds(t[end - 1], "the seconds to wait");
            end -= 2;
        }
        Check c = parseCheck(t, 1, end, registry());
        std::string got;
        const long long limit = framesFor(seconds);
        // The check comes before the frame, so something already true passes without time moving,
        // and the state after the last frame is still looked at. `within 1` at 60 frames per
        // second means up to 60 frames and 61 checks; `within 0` checks once.
        for (long long i = 0;; ++i) {
            try {
                Outcome o = evaluate(c, *engine_, log_, analytics_);
                if (o.holds) {
                    // A scene counts as active before its scripts have started, so one more frame
                    // runs before the next line may use it.
                    if (c.kind == Check::Kind::Scene)
                        settleNewScene();
                    return pass();
                }
                // Kept from the latest try, so that a timeout reports what the check saw last.
                got = o.got;
            } catch (const LookupFailure& e) {
                got = e.what();  // it may yet appear
            }
            if (i >= limit)
                break;
            frame();
        }
        fail(fmt::format("{} within {} s", expectation(c), numberText(seconds)), got);
    }

    const ScenarioOptions& options_;
    std::string file_;
    // Where load looks for scene files with a relative path.
    fs::path baseDir_;
    std::ostream& out_;
    std::ostream& err_;
    double dt_ = 1.0 / 60.0;
    std::uint64_t seed_ = 0;

    // Stays null when the options name a data directory, which is then left in place after the
    // run. It is declared before the lock and the engine, so it would also be destroyed after
    // them.
    std::unique_ptr<TemporaryDirectory> temp_;
    fs::path dataDir_;
    std::shared_ptr<engine::DataDirLock> dataDirLock_;  // dropped before temp_ is removed
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<ScenarioWindow> window_;
    // True once boot or load has brought in a scene, false again after a relaunch; seed is refused
    // while it is true.
    bool booted_ = false;
    int recordings_ = 0;  // `record` commands so far, for the default file names
    std::set<std::string> checkedScenes_;
    // The line being run, which fail() puts into its messages.
    int line_ = 0;
    // Frames over all launches of this file, not just the current one.
    long long frames_ = 0;
    bool freshScene_ = false;  // the last frame brought in a new scene
    double lastTime_ = 0;      // the clock of the game that ran last, for the trace between games
    LogHistory log_;
    AnalyticsHistory analytics_;        // what the games that quit recorded
    std::vector<ServiceSetup> setups_;  // the simulated services' set-up, for every launch
    FileResult result_;
};

}  // namespace

FileResult runScenarioText(std::string_view text, const std::string& file, const fs::path& baseDir,
                           const ScenarioOptions& options, std::ostream& out, std::ostream& err) {
    // `file` is used for messages and default recording names only; nothing is opened through it,
    // so the text can come from elsewhere.
    Session s(options, file, baseDir, out, err);
    return s.run(text);
}

FileResult runScenarioFile(const fs::path& path, const ScenarioOptions& options, std::ostream& out, std::ostream& err) {
    engine::FileRead read = engine::readRegularFile(path);
    if (!read.ok) {
        err << engine::printable(fmt::format("{}: error: {}", path.string(), read.error)) << "\n";
        err.flush();
        // A file that cannot be read yields a result like any other, with one failure and the
        // error mark, so the remaining files still run and the exit code shows it.
        FileResult r;
        r.failed = 1;
        r.erred = true;
        return r;
    }
    fs::path base = path.parent_path();
    // A bare file name has an empty parent path; the scene files next to it are then looked up
    // from the working directory.
    if (base.empty())
        base = ".";
    return runScenarioText(read.text, path.string(), base, options, out, err);
}

int runScenarios(const std::vector<std::string>& files, const ScenarioOptions& options, std::ostream& out, std::ostream& err) {
    // A data directory shared by every file is claimed once, for the whole run.
    std::shared_ptr<engine::DataDirLock> shared;
    if (options.dataDir) {
        auto claim = engine::DataDirLock::claim(*options.dataDir);
        if (claim.inUse) {
            err << "busline scenario: " << claim.problem << "\n";
            err.flush();
            return 1;
        }
        // Held until the function returns, so the directory stays claimed in the gaps between one
        // file's Session and the next.
        shared = std::move(claim.lock);
    }
    FileResult total;
    for (const auto& f : files) {
        FileResult r = runScenarioFile(f, options, out, err);
        total.passed += r.passed;
        total.failed += r.failed;
        // One erred file marks the whole run, whatever the files after it do.
        total.erred = total.erred || r.erred;
        total.frames += r.frames;
        total.simulatedSeconds += r.simulatedSeconds;
        total.wallSeconds += r.wallSeconds;
        if (options.stats)
            out << fmt::format("stats {}: {} frames, {:.3f} s simulated, {:.3f} s wall, {:.1f}x real time\n",
                               engine::printable(f), r.frames, r.simulatedSeconds, r.wallSeconds,
                               r.simulatedSeconds / std::max(r.wallSeconds, 1e-9));
    }
    // With a single file the total would repeat its own line. As above, the wall time is held at
    // 1e-9 or more, so the division never meets a zero.
    if (options.stats && files.size() > 1)
        out << fmt::format("stats total: {} frames, {:.3f} s simulated, {:.3f} s wall, {:.1f}x real time\n", total.frames,
                           total.simulatedSeconds, total.wallSeconds, total.simulatedSeconds / std::max(total.wallSeconds, 1e-9));
    err.flush();
    out << total.passed << " passed, " << total.failed << " failed\n";
    out.flush();
    // 0 only when nothing failed and no file erred. A run without any checks also returns 0, since
    // there was nothing to fail.
    return total.failed == 0 && !total.erred ? 0 : 1;
}

}  // namespace app::headless
