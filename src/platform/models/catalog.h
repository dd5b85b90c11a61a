#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/math.h"

// content/models/models.json: every model the game ships, by name, with its file, what it
// costs and what it may cost, the box the content gives it, what of it moves, and the cheaper
// model drawn far away.
//
//   {"format": 1, "models": {"bus0": {"file": "bus0.glb", "triangles": 5400, "bytes": 310000,
//     "budgetTriangles": 8000, "budgetBytes": 600000, "size": [2.6, 2.9, 11.0],
//     "animate": "vehicle", "lod": "", "lodDistance": 0}, ...}}
namespace engine::models {

struct CatalogEntry {
    std::string file;  // a plain file name inside the models folder
    std::int64_t triangles = 0, bytes = 0;
    std::int64_t budgetTriangles = 0, budgetBytes = 0;
    Vector3 size;         // metres, engine axes: x width, y height, z length
    std::string animate;  // "", "wheel", "door", "walker" or "vehicle"
    std::string lod;      // the name of the model drawn beyond lodDistance; "" none
    float lodDistance = 0;
};

struct Catalog {
    std::map<std::string, CatalogEntry, std::less<>> models;

    const CatalogEntry* find(std::string_view name) const;

    // Parses the text of models.json; nullopt and the reason on anything that is not the
    // format above (an unknown format number, a file name with a folder in it, a negative
    // budget, a size that is not three positive numbers, an animate kind not listed).
    static std::optional<Catalog> parse(std::string_view text, std::string* error);
    // Reads `dir`/models.json.
    static std::optional<Catalog> load(const std::filesystem::path& dir, std::string* error);
};

}  // namespace engine::models
