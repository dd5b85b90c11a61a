#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless/frontend.h"

// The scenario runner: plays scenario files against a fresh game each and reports what they
// checked. The language is described in tests/scenarios/README.md.
namespace app::headless {

struct ScenarioOptions {
    std::filesystem::path contentDir;              // scenes, resources and assets
    std::optional<std::filesystem::path> dataDir;  // shared by every file; else a fresh temporary one each
    std::optional<std::uint64_t> seed;             // default 0
    double fps = 60;                               // frames advance by 1/fps real seconds
    bool trace = false;
    bool stats = false;
    // `--window`: each launch opens a window through `openWindow` (see frontend.h).
    bool window = false;
    std::function<std::unique_ptr<ScenarioWindow>(engine::Engine&, std::string* error)> openWindow;

    // Bounds for running text nobody vouches for (the fuzz target); unset, nothing is bounded.
    // `maxFrames`: a file ends with an error when it asks for a frame past that many.
    // `maxSceneLoads`: the same once more scenes than that have come in (boot, load, and the
    // game's own loads, over every launch): loading costs more than many frames.
    // `filesInside`: every file a scenario names stays inside a folder: `load "FILE"` inside
    // the file's base folder, records and screenshots inside this one (in place of the working
    // directory); a name that is absolute or climbs out with ".." is an error.
    std::optional<long long> maxFrames;
    std::optional<long long> maxSceneLoads;
    std::optional<std::filesystem::path> filesInside;
};

struct FileResult {
    int passed = 0;
    int failed = 0;  // failed checks and commands, and the error that ended the file
    bool erred = false;
    long long frames = 0;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
};

// Runs one scenario, given as text. `file` is how messages name it; `baseDir` is where
// `load "FILE"` looks. Failed checks and the trace go to `out`, errors to `err`.
FileResult runScenarioText(std::string_view text, const std::string& file, const std::filesystem::path& baseDir,
                           const ScenarioOptions& options, std::ostream& out, std::ostream& err);
FileResult runScenarioFile(const std::filesystem::path& path, const ScenarioOptions& options, std::ostream& out,
                           std::ostream& err);

// `busline scenario FILE...`: every file, then `N passed, N failed` as the last line.
// Answers the exit code: 0 only when nothing failed or erred.
int runScenarios(const std::vector<std::string>& files, const ScenarioOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app::headless
