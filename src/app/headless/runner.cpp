#include "app/headless/runner.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "platform/core/file_read.h"
#include "platform/core/printable.h"
#include "platform/core/saved_store.h"

#include "app/headless/session.h"

namespace app::headless {

namespace fs = std::filesystem;

FileResult runScenarioText(std::string_view text, const std::string& file, const fs::path& baseDir,
                           const ScenarioOptions& options, std::ostream& out, std::ostream& err) {
    Session s(options, file, baseDir, out, err);
    return s.run(text);
}

FileResult runScenarioFile(const fs::path& path, const ScenarioOptions& options, std::ostream& out, std::ostream& err) {
    engine::FileRead read = engine::readRegularFile(path);
    if (!read.ok) {
        err << engine::printable(fmt::format("{}: error: {}", path.string(), read.error)) << "\n";
        err.flush();
        FileResult r;
        r.failed = 1;
        r.erred = true;
        return r;
    }
    fs::path base = path.parent_path();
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
        shared = std::move(claim.lock);
    }
    FileResult total;
    for (const auto& f : files) {
        FileResult r = runScenarioFile(f, options, out, err);
        total.passed += r.passed;
        total.failed += r.failed;
        total.erred = total.erred || r.erred;
        total.frames += r.frames;
        total.simulatedSeconds += r.simulatedSeconds;
        total.wallSeconds += r.wallSeconds;
        if (options.stats)
            out << fmt::format("stats {}: {} frames, {:.3f} s simulated, {:.3f} s wall, {:.1f}x real time\n",
                               engine::printable(f), r.frames, r.simulatedSeconds, r.wallSeconds,
                               r.simulatedSeconds / std::max(r.wallSeconds, 1e-9));
    }
    if (options.stats && files.size() > 1)
        out << fmt::format("stats total: {} frames, {:.3f} s simulated, {:.3f} s wall, {:.1f}x real time\n", total.frames,
                           total.simulatedSeconds, total.wallSeconds, total.simulatedSeconds / std::max(total.wallSeconds, 1e-9));
    err.flush();
    out << total.passed << " passed, " << total.failed << " failed\n";
    out.flush();
    return total.failed == 0 && !total.erred ? 0 : 1;
}

}  // namespace app::headless
