#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What the shipped models may cost, checked over a models folder: every model its
// models.json lists loads, keeps within its own budget and within the cap of its kind, has the
// size the content gives it, has a cheaper far model when it names one, and every .glb of the
// folder is listed.
namespace models_test {

// The caps of each kind of model: a model's own budget in models.json may be lower, not higher.
struct KindCap {
    const char* kind;
    std::int64_t triangles, bytes;
};
KindCap capOf(const std::string& name);

inline constexpr std::int64_t kMaxFolderBytes = 8'000'000;
inline constexpr double kSizeTolerance = 0.02;  // of each listed extent

struct ModelFigures {
    std::string name;
    std::int64_t triangles = 0, bytes = 0, budgetTriangles = 0, budgetBytes = 0;
};
struct BudgetReport {
    std::vector<std::string> problems;  // empty: the folder is within budget
    std::vector<ModelFigures> models;
    std::int64_t folderBytes = 0;
};

BudgetReport checkModelFolder(const std::filesystem::path& dir, std::int64_t maxFolderBytes = kMaxFolderBytes);

}  // namespace models_test
