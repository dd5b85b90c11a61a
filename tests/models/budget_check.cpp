/*
 * Measures a folder of model files against its catalog and collects the mismatches as lines of
 * text instead of stopping at the first. Each listed model is compared with its own budget, the
 * cap for its kind, and the figures and size the catalog gives. Far models are then compared with
 * their near ones, and last the folder is walked for unlisted files and its total size. Only a
 * catalog that does not load ends the check early.
 */
#include "models/budget_check.h"

#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "platform/models/catalog.h"
#include "platform/models/model.h"

namespace models_test {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}
// The length test must come first: for a shorter string the unsigned subtraction would wrap around
// and substr would throw.
bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

// Picks the cap from the model's name alone, case-sensitively. A name that fits no pattern is held
// to the prop cap, so a new kind of model needs its own branch here to be allowed more.
KindCap capOf(const std::string& name) {
    if (name == "bus_wheel")
        return {"wheel", 600, 60'000};
    if (name == "traffic_bus")
        return {"traffic bus", 6'000, 500'000};
    // Exactly one digit may follow: "bus3" is a bus, while "bus12" falls through to the prop cap
    // of 1,000 triangles.
    if (startsWith(name, "bus") && name.size() == 4 && name[3] >= '0' && name[3] <= '9')
        return {"bus", 8'000, 600'000};
    if (startsWith(name, "car_") || name == "van" || name == "parked_car")
        return {"car", 3'000, 250'000};
    if (startsWith(name, "person_"))
        return {"person", 1'500, 150'000};
    if (startsWith(name, "tree_") || startsWith(name, "palm")) {
        // The suffix lowers the triangle cap from 800 to 150; the byte cap stays the same.
        if (endsWith(name, "_lod1"))
            return {"far tree", 150, 100'000};
        return {"tree", 800, 100'000};
    }
    return {"prop", 1'000, 120'000};
}

BudgetReport checkModelFolder(const std::filesystem::path& dir, std::int64_t maxFolderBytes) {
    BudgetReport report;
    auto problem = [&report](std::string text) { report.problems.push_back(std::move(text)); };
    std::string error;
    const auto catalog = engine::models::Catalog::load(dir, &error);
    if (!catalog) {
        problem(error);
        return report;
    }
    std::map<std::string, std::int64_t> counted;  // triangles, by model name
    std::set<std::string> listedFiles;
    for (const auto& [name, entry] : catalog->models) {
        // Noted before the file is opened, so a file that cannot be read or loaded is not reported
        // a second time as unlisted.
        listedFiles.insert(entry.file);
        const std::filesystem::path path = dir / entry.file;
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(path, ec);
        if (ec) {
            problem(fmt::format("{}: its file {} cannot be read ({})", name, entry.file, ec.message()));
            continue;
        }
        // Triangles stay 0 until the model loads. One that fails to load is still reported with
        // its bytes, but gets no entry in the counts used for the far models.
        ModelFigures figures{name, 0, static_cast<std::int64_t>(bytes), entry.budgetTriangles, entry.budgetBytes};
        const auto model = engine::models::loadModelFile(path, &error);
        if (!model) {
            problem(fmt::format("{}: does not load: {}", name, error));
            report.models.push_back(figures);
            continue;
        }
        figures.triangles = static_cast<std::int64_t>(model->triangles);
        counted[name] = figures.triangles;
        report.models.push_back(figures);
        const KindCap cap = capOf(name);
        // The budget itself is limited, so raising it in the catalog cannot lift a model above its
        // kind. A bus with a budget of 9,000 triangles is reported even if its file has 5,000; a
        // budget of exactly 8,000 passes.
        if (entry.budgetTriangles > cap.triangles || entry.budgetBytes > cap.bytes)
            problem(fmt::format("{}: its budget ({} triangles, {} bytes) is above the cap of a {} ({}, {})", name,
                                entry.budgetTriangles, entry.budgetBytes, cap.kind, cap.triangles, cap.bytes));
        if (figures.triangles > entry.budgetTriangles)
            problem(fmt::format("{}: {} triangles, over its budget of {}", name, figures.triangles, entry.budgetTriangles));
        if (figures.bytes > entry.budgetBytes)
            problem(fmt::format("{}: {} bytes, over its budget of {}", name, figures.bytes, entry.budgetBytes));
        // Must match exactly, so a changed model file needs its catalog entry updated even when it
        // is within budget.
        if (entry.triangles != figures.triangles)
            problem(fmt::format("{}: models.json says {} triangles, the file has {}", name, entry.triangles, figures.triangles));
        if (entry.bytes != figures.bytes)
            problem(fmt::format("{}: models.json says {} bytes, the file has {}", name, entry.bytes, figures.bytes));
        const engine::Vector3 size = model->size();
        for (int axis = 0; axis < 3; ++axis)
            if (std::fabs(size[axis] - entry.size[axis]) > kSizeTolerance * entry.size[axis])
                problem(fmt::format("{}: {:.3f} x {:.3f} x {:.3f} m, not the listed {:.3f} x {:.3f} x {:.3f} m", name, size.x,
                                    size.y, size.z, entry.size.x, entry.size.y, entry.size.z));
    }
    // Needs a pass of its own because a far model may come after its near one in the catalog, and
    // both counts must be known.
    for (const auto& [name, entry] : catalog->models) {
        if (entry.lod.empty())
            continue;
        auto far = counted.find(entry.lod);
        auto near = counted.find(name);
        // Equal counts are reported too. A model without a count is skipped here rather than
        // compared as if it had 0 triangles.
        if (far != counted.end() && near != counted.end() && far->second >= near->second)
            problem(fmt::format("{}: its far model {} has {} triangles, not fewer than its {}", name, entry.lod, far->second,
                                near->second));
    }
    std::error_code ec;
    // If the folder cannot be opened, the iterator starts at its end, the loop does not run, and
    // the error is reported after it.
    for (const auto& file : std::filesystem::directory_iterator(dir, ec)) {
        std::error_code sizeError;
        if (file.is_regular_file(sizeError)) {
            const auto bytes = file.file_size(sizeError);
            // Counts every regular file directly in the folder, not just the models; subfolders
            // are not entered.
            if (!sizeError)
                report.folderBytes += static_cast<std::int64_t>(bytes);
        }
        const std::string fileName = file.path().filename().string();
        if (file.path().extension() == ".glb" && !listedFiles.count(fileName))
            problem(fmt::format("{} is in the folder but models.json does not list it", fileName));
    }
    if (ec)
        problem(fmt::format("{} cannot be listed: {}", dir.string(), ec.message()));
    if (report.folderBytes > maxFolderBytes)
        problem(fmt::format("the folder holds {} bytes, more than {}", report.folderBytes, maxFolderBytes));
    return report;
}

}  // namespace models_test
