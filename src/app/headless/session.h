#pragma once

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/saved_store.h"
#include "platform/core/scene_file.h"

#include "app/headless/checks.h"
#include "app/headless/player.h"
#include "app/headless/runner.h"
#include "app/headless/services.h"
#include "app/headless/targets.h"

// The state one scenario file runs in: its game (launched again after a restart or a
// crash), the player, the data directory, the log and analytics of every game so far, the
// frames run and what passed and failed. The commands (scenario_commands.h) act on it.
namespace app::headless {

class TemporaryDirectory;

class Session {
public:
    Session(const ScenarioOptions& options, std::string file, std::filesystem::path baseDir, std::ostream& out,
            std::ostream& err);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs every line of the file; a line that cannot run ends it.
    FileResult run(std::string_view text);

    // ---- reporting
    // A check or command that did not hold: `FILE:LINE: expected …, got …`.
    void fail(const std::string& expected, const std::string& got);
    void pass() { ++result_.passed; }
    // A line of figures the file asked for (`route stats`): `FILE:LINE: …`.
    void report(const std::string& what);
    // A trace line, when tracing.
    void trace(const std::string& what);

    // ---- the game
    engine::Engine& engine() { return *engine_; }
    Player& player() { return *player_; }
    ScenarioWindow* window() { return window_.get(); }
    const ScenarioOptions& options() const { return options_; }
    const std::string& file() const { return file_; }
    const std::filesystem::path& baseDir() const { return baseDir_; }
    Lookup lookup() const { return Lookup(*engine_); }
    const engine::Registry& registry() const { return engine_->registry(); }
    double frameSeconds() const { return dt_; }

    // The game quits (or, on a crash, just dies) and a fresh one starts on the same data.
    void relaunch(bool crash);
    // One frame of the game, and of the player and the window around it.
    void frame();
    void frames(long long n);
    long long framesFor(double seconds) const { return std::llround(seconds * options_.fps); }
    // A scene that came in at the end of the last frame has not started its scripts yet
    // (they start at the next frame's update): one more frame, so that `load` and
    // `until scene` hand over a scene that is up and running, as a player would see it.
    void settleNewScene();

    // Problems of a scene file, read the way the scene manager will read it, as one
    // ScenarioError "cannot WHAT SHOWN: …"; each file that reads well is read only once, and
    // the checked document goes to the scene manager so that loading it reads nothing again
    // (in later launches too, while the file keeps its size and time).
    void checkScene(const std::filesystem::path& file, const std::string& shown, const std::string& what);
    // Where a file the scenario names goes: `name` taken relative to `base` (left as it is
    // when `base` is empty). Under options().filesInside the name must be relative and must
    // not climb out with "..", else it is a ScenarioError naming `what`.
    std::filesystem::path namedFile(const std::string& name, const std::filesystem::path& base, const char* what) const;
    // The folder records and screenshots are written relative to: empty for the working directory.
    std::filesystem::path writtenFilesDir() const { return options_.filesInside.value_or(std::filesystem::path()); }

    // Error lines logged since line `from` of the log, joined for one message.
    std::string errorsSince(std::size_t from) const;

    // ---- what the commands keep between lines
    std::uint64_t seed = 0;
    bool booted = false;               // a scene was loaded since the last launch
    int recordings = 0;                // `record` commands so far, for the default file names
    LogHistory log;                    // every log line of every game so far
    AnalyticsHistory analytics;        // what the games that quit recorded
    std::vector<ServiceSetup> setups;  // the simulated services' set-up, for every launch

private:
    FileResult finish(std::chrono::steady_clock::time_point wallStart);
    void error(int line, const std::string& message);
    void startEngine();
    void stopEngine();
    // options().maxSceneLoads: a ScenarioError once more scenes came in.
    void checkSceneLoads() const;
    void noteLog(const engine::LogLine& l);

    const ScenarioOptions& options_;
    std::string file_;
    std::filesystem::path baseDir_;
    std::ostream& out_;
    std::ostream& err_;
    double dt_ = 1.0 / 60.0;

    std::unique_ptr<TemporaryDirectory> temp_;
    std::filesystem::path dataDir_;
    std::shared_ptr<engine::DataDirLock> dataDirLock_;  // dropped before temp_ is removed
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<ScenarioWindow> window_;
    struct CheckedScene {
        std::shared_ptr<const engine::SceneDocument> doc;
        std::optional<engine::FileStamp> stamp;  // the file's when it was read
    };
    std::map<std::string, CheckedScene> checkedScenes_;  // by absolute path
    int line_ = 0;
    long long frames_ = 0;
    std::uint64_t sceneLoads_ = 0;  // by the games that quit (restart, crash)
    bool freshScene_ = false;       // the last frame brought in a new scene
    double lastTime_ = 0;           // the clock of the game that ran last, for the trace between games
    FileResult result_;
};

}  // namespace app::headless
