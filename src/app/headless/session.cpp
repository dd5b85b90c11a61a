/*
 * Plays one scenario text line by line against a live game, and carries results, log, analytics
 * and limits across the games it launches. run() claims a data directory, starts an engine, lexes
 * each line and hands it to runCommand, whose commands work on the session to advance frames,
 * relaunch or report. A check that does not hold is counted by fail() and the play goes on, while
 * an exception from a command is caught in run() and ends the file. startEngine() and stopEngine()
 * bracket each game, and what must outlive an engine is taken from it before it is destroyed.
 */
#include "app/headless/session.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <fmt/format.h>

#include "platform/core/printable.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"

#include "app/game/engine_factory.h"
#include "app/headless/lexer.h"
#include "app/headless/scenario_commands.h"

namespace app::headless {

namespace fs = std::filesystem;

// A fresh, empty data directory for one scenario file, removed afterwards. Those of runs that
// were killed before they could remove theirs are removed first.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        // Only names with the prefix are looked at, and removeIfAbandoned decides whether one may
        // go. An error while listing just ends the sweep, since a leftover directory does not stop
        // this run.
        for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().starts_with(kPrefix))
                engine::DataDirLock::removeIfAbandoned(it->path());
        ec.clear();
        fs::path where = base / kPrefix;
        where += "XXXXXX";
        // mkdtemp writes the unique suffix over the six X's in place, so it needs a writable
        // string of its own. When it fails, path_ stays empty, which Session::run reports as an
        // error.
        std::string pattern = where.string();
        if (char* made = ::mkdtemp(pattern.data()))
            path_ = made;
    }
    ~TemporaryDirectory() {
        if (!path_.empty()) {
            std::error_code ec;
            // The error-code overload keeps a failed removal from throwing out of a destructor.
            fs::remove_all(path_, ec);
        }
    }
    // Not copyable: two owners of one path would each remove it.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const fs::path& path() const { return path_; }

private:
    static constexpr std::string_view kPrefix = "busline-scenario-";
    fs::path path_;
};

// `options`, `out` and `err` are kept as references, so they must outlive the session.
Session::Session(const ScenarioOptions& options, std::string file, fs::path baseDir, std::ostream& out, std::ostream& err)
    : options_(options), file_(std::move(file)), baseDir_(std::move(baseDir)), out_(out), err_(err) {
    dt_ = 1.0 / options_.fps;
    seed = options_.seed.value_or(0);
}

Session::~Session() {
    // After a completed run there is no engine left and this does nothing. It matters when an
    // exception leaves run() with the game still up: the engine's log listener calls into this
    // session, so the engine must go while the members it uses exist.
    stopEngine();
}

FileResult Session::run(std::string_view text) {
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
        ++number;
        // fail() and report() take the line number from here, so it must be set before the command
        // runs.
        line_ = number;
        LexedLine lexed = lexLine(lineText);
        if (!lexed.error.empty()) {
            error(number, lexed.error);
            break;
        }
        if (lexed.tokens.empty())
            continue;
        try {
            runCommand(*this, lexed.tokens);
            // Catches scenes a command brought in without running a frame afterwards; frame() does
            // the same check before each frame.
            checkSceneLoads();
        } catch (const ScenarioError& e) {
            error(number, e.what());
            // ScenarioError has to be caught before the general handler, which would word a plain
            // scenario mistake as a failure of the game.
            break;
        } catch (const std::exception& e) {
            error(number, fmt::format("the game failed while running this line: {}", e.what()));
            break;
        }
    }
    // The order matters: the engine works in the data directory, the claim covers it while the
    // engine lives, and a temporary directory is removed last.
    stopEngine();
    dataDirLock_.reset();
    temp_.reset();
    return finish(wallStart);
}

// ---------------------------------------------------------------- reporting

FileResult Session::finish(std::chrono::steady_clock::time_point wallStart) {
    result_.frames = frames_;
    // Derived from the frame count and not summed up, so no rounding builds up: 600 frames at 60
    // fps are 600 × 1/60 = 10 seconds.
    result_.simulatedSeconds = static_cast<double>(frames_) * dt_;
    result_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return result_;
}

void Session::fail(const std::string& expected, const std::string& got) {
    ++result_.failed;
    // The other stream is flushed first, here and in report() and error(), so that lines keep
    // their order when both go to one terminal.
    err_.flush();
    // Every message may hold text from the file or the game (names, strings): shown escaped.
    out_ << engine::printable(fmt::format("{}:{}: expected {}, got {}", file_, line_, expected, got)) << "\n";
    out_.flush();
}

void Session::report(const std::string& what) {
    err_.flush();
    out_ << engine::printable(fmt::format("{}:{}: {}", file_, line_, what)) << "\n";
    out_.flush();
}

void Session::error(int line, const std::string& message) {
    ++result_.failed;
    // Sets an error apart from a failed check, though both count in `failed`.
    result_.erred = true;
    out_.flush();
    err_ << engine::printable(fmt::format("{}:{}: error: {}", file_, line, message)) << "\n";
    err_.flush();
}

void Session::trace(const std::string& what) {
    if (!options_.trace)
        return;
    // Between two games, and while an engine is being destroyed, engine_ is null; the time saved
    // by stopEngine() is used then.
    double t = engine_ ? engine_->time().unscaledTime : lastTime_;
    out_ << engine::printable(fmt::format("trace {:9.3f} {}", t, what)) << "\n";
    out_.flush();
}

// ---------------------------------------------------------------- the game

void Session::startEngine() {
    engine::EngineConfig config;
    config.contentDir = options_.contentDir;
    config.dataDir = dataDir_;
    config.seed = seed;
    config.echoLog = false;
    engine_ = makeEngine(std::move(config));
    booted = false;
    // Lines logged while the engine was being made came before there was a listener, so they are
    // taken over here first; the listener then adds the later ones.
    for (const auto& l : engine_->log().lines()) noteLog(l);
    engine_->log().setListener([this](const engine::LogLine& l) { noteLog(l); });
    player_ = std::make_unique<Player>(
        *engine_, options_.fps, [this] { frame(); }, [this](const std::string& s) { trace(s); });
    // The scenario's set-up of the simulated services holds for every launch, before it boots.
    for (const auto& s : setups) s.apply(*engine_);
    if (options_.window && options_.openWindow) {
        std::string why;
        window_ = options_.openWindow(*engine_, &why);
        if (!window_)
            throw ScenarioError(fmt::format("cannot open the window: {}", why.empty() ? "no reason given" : why));
    }
    // The hooks below serve only the trace. They are set at each launch because they belong to the
    // engine, which is new each time.
    if (!options_.trace)
        return;
    engine_->onBoundCall = [this](const engine::Object& target, const engine::MethodInfo& method, const engine::Arg& arg) {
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

void Session::stopEngine() {
    if (engine_) {
        // Time, scene count and analytics events are read now because they go with the engine.
        // Adding to sceneLoads_ keeps the scene limit counting over the whole file: 3 loads before
        // a restart and 2 after it make 5.
        lastTime_ = engine_->time().unscaledTime;
        sceneLoads_ += engine_->sceneLoads();
        if (auto* a = engine_->system<engine::Analytics>())
            analytics.events.insert(analytics.events.end(), a->events().begin(), a->events().end());
    }
    player_.reset();
    window_.reset();  // before its engine goes
    engine_.reset();
}

void Session::relaunch(bool crash) {
    trace(crash ? "crash" : "restart");
    if (crash)
        engine_->abandon();  // no write-out and no script hooks: the process just died
    // Runs after a crash too, so the dead game's analytics and scene count are still gathered.
    stopEngine();
    startEngine();
}

void Session::noteLog(const engine::LogLine& l) {
    log.add(l);
    if (options_.trace)
        trace(fmt::format("log [{}] {}", engine::logLevelName(l.level), l.text));
}

void Session::checkSceneLoads() const {
    const std::uint64_t loads = sceneLoads_ + (engine_ ? engine_->sceneLoads() : 0);
    // The bound itself is allowed: with 3, the third scene passes and the fourth throws. A
    // negative bound is raised to 0 first, as the cast would otherwise turn it into a huge number
    // that limits nothing.
    if (options_.maxSceneLoads && loads > static_cast<std::uint64_t>(std::max(0LL, *options_.maxSceneLoads)))
        throw ScenarioError(fmt::format("the file has loaded more than the {} scenes this run allows", *options_.maxSceneLoads));
}

void Session::frame() {
    // Tested before the frame runs: with a bound of 100, the hundredth frame still runs and the
    // next request throws.
    if (options_.maxFrames && frames_ >= *options_.maxFrames)
        throw ScenarioError(fmt::format("the file has run the {} frames this run allows", *options_.maxFrames));
    checkSceneLoads();
    // Taken before the frame, so that comparing afterwards shows whether this frame brought in a
    // scene; settleNewScene() relies on the result.
    const std::uint64_t loads = engine_->sceneLoads();
    player_->beforeFrame();
    engine_->frame(dt_);
    ++frames_;
    player_->afterFrame();
    if (window_)
        window_->afterFrame();
    freshScene_ = engine_->sceneLoads() != loads;
    // Checked once the frame is complete and counted; the throw ends the scenario at the line that
    // asked for the frame.
    if (!player_->recordingFailure().empty())
        throw ScenarioError(player_->recordingFailure());
}

void Session::frames(long long n) {
    for (long long i = 0; i < n; ++i) frame();
}

void Session::settleNewScene() {
    if (freshScene_)
        frame();
}

fs::path Session::namedFile(const std::string& name, const fs::path& base, const char* what) const {
    fs::path file = name;
    if (options_.filesInside) {
        // Whole path parts are compared, so `a/../b` is refused even though it would stay inside,
        // while a file called `a..b` passes.
        const bool climbs = std::any_of(file.begin(), file.end(), [](const fs::path& part) { return part == ".."; });
        if (file.has_root_path() || climbs)
            throw ScenarioError(
                fmt::format("{} {} must stay inside its folder in this run: no absolute name, no ..", what, inQuotes(name)));
    }
    // An absolute name is left alone here; it gets this far only when filesInside is unset.
    return file.is_relative() && !base.empty() ? base / file : file;
}

std::string Session::errorsSince(std::size_t from) const {
    std::string out;
    // A caller notes the size of the log before an action and passes it here, so earlier errors
    // are left out. The result is empty when no error was logged, and also when `from` is past the
    // end.
    for (std::size_t i = from; i < log.lines.size(); ++i)
        if (log.lines[i].level == engine::LogLevel::Error)
            out += (out.empty() ? "" : "; ") + log.lines[i].text;
    return out;
}

void Session::checkScene(const fs::path& file, const std::string& shown, const std::string& what) {
    std::error_code ec;
    // The absolute, normalized form lets `a.scene` and `./a.scene` share one entry.
    fs::path key = fs::absolute(file, ec).lexically_normal();
    if (auto it = checkedScenes_.find(key.string()); it != checkedScenes_.end()) {
        // A file changed since it was checked is read afresh by the scene manager.
        if (it->second.stamp && it->second.stamp == engine::fileStamp(key))
            engine_->scenes().adoptChecked(key, it->second.doc);
        return;
    }
    // Taken before reading and compared again after it: if the file changes meanwhile, the stamps
    // differ and the document is not handed over. The older stamp is stored, so later calls do not
    // take the document for current either.
    std::optional<engine::FileStamp> stamp = engine::fileStamp(key);
    std::vector<std::string> problems;
    auto doc = engine::readSceneFile(file, shown, registry(), engine_->assets(), problems);
    if (problems.empty() && doc) {
        checkedScenes_[key.string()] = {doc, stamp};
        if (stamp && stamp == engine::fileStamp(key))
            engine_->scenes().adoptChecked(key, doc);
        return;
    }
    std::string list;
    for (auto p : problems) {
        // The final message names the file once, so the prefix is cut from each problem, the 2
        // being for ": ": `a.scene: bad id` becomes `bad id`.
        if (p.rfind(shown + ": ", 0) == 0)
            p = p.substr(shown.size() + 2);
        list += (list.empty() ? "" : "; ") + p;
    }
    throw ScenarioError(fmt::format("cannot {} {}: {} {}: {}", what, shown, problems.size(),
                                    problems.size() == 1 ? "problem" : "problems", list));
}

}  // namespace app::headless
