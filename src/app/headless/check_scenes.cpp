#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "platform/components/scenery_instances.h"
#include "platform/core/assets.h"
#include "platform/core/printable.h"
#include "platform/core/scene_file.h"

#include "app/game/engine_factory.h"
#include "app/headless/commands.h"

namespace app::headless {

namespace fs = std::filesystem;

namespace {
// Every entry named *.json, whatever it is: one that is not a readable file (a folder, a
// FIFO, a device) is reported by the reader, never skipped in silence.
std::vector<fs::path> jsonFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".json")
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// A number of the file as the game reads it into a float: past a float's range it is infinite.
float asFloat(const engine::Json& j) {
    const double d = j.get<double>();
    if (std::fabs(d) > std::numeric_limits<float>::max())
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// What the field checks cannot see in the numbers of instanced scenery (a document that
// passed them: the fields hold lists of numbers).
void checkInstances(const engine::SceneDocument& doc, std::vector<std::string>& problems) {
    for (const auto& object : doc.objects)
        for (const auto& component : object.components) {
            if (!component.type || component.type->name != "SceneryInstances" || !component.fields)
                continue;
            const engine::Json& fields = *component.fields;
            std::vector<engine::Color> palette;
            if (auto it = fields.find("palette"); it != fields.end())
                for (const auto& c : *it)
                    palette.push_back({asFloat(c[0]), asFloat(c[1]), asFloat(c[2]), c.size() > 3 ? asFloat(c[3]) : 1.0f});
            std::vector<float> numbers;
            if (auto it = fields.find("instances"); it != fields.end())
                for (const auto& n : *it) numbers.push_back(asFloat(n));
            for (const auto& p : engine::SceneryInstances::problems(palette, numbers))
                problems.push_back(fmt::format("{}: object '{}': component 'SceneryInstances': {}", doc.file, object.id, p));
        }
}
}  // namespace

int checkScenes(const fs::path& dir, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        err << engine::printable(fmt::format("busline check-scenes: {} is not a directory", dir.string())) << "\n";
        return 1;
    }
    bool hasScenes = fs::is_directory(dir / "scenes", ec);
    bool hasResources = fs::is_directory(dir / "resources", ec);
    if (!hasScenes && !hasResources) {
        err << engine::printable(
                   fmt::format("busline check-scenes: {} has neither a scenes/ nor a resources/ folder", dir.string()))
            << "\n";
        return 1;
    }
    registerAllTypes();
    std::vector<std::string> problems;
    engine::Assets assets;
    if (fs::is_directory(dir / "assets", ec))
        for (auto& p : assets.loadDirectory(dir / "assets")) problems.push_back((dir / "assets").string() + "/" + p);
    int files = 0;
    for (const char* folder : {"scenes", "resources"})
        for (const fs::path& file : jsonFiles(dir / folder)) {
            ++files;
            std::string shown = (dir / folder / file.filename()).lexically_normal().string();
            if (auto doc = engine::readSceneFile(file, shown, engine::Registry::global(), assets, problems))
                checkInstances(*doc, problems);
        }
    // Problems quote names and strings from the files: shown escaped.
    for (const auto& p : problems) out << engine::printable(p) << "\n";
    out << fmt::format("{} {} checked, {} {}\n", files, files == 1 ? "file" : "files", problems.size(),
                       problems.size() == 1 ? "problem" : "problems");
    out.flush();
    return problems.empty() ? 0 : 1;
}

}  // namespace app::headless
