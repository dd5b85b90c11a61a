// models.budgets: checks a models folder (content/models) and prints what each model costs.
#include <cstdio>

#include <fmt/format.h>

#include "models/budget_check.h"

// Exits with 0 when the folder has no problems, 1 when it has some and 2 when called wrongly.
// Figures go to stdout and problems to stderr, and the figures are printed even when the check
// fails, so an over-budget model shows its cost.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: check_model_budgets MODELS_DIR\n", stderr);
        return 2;
    }
    const models_test::BudgetReport report = models_test::checkModelFolder(argv[1]);
    for (const auto& m : report.models)
        fmt::print("{:<20} {:>6} / {:<6} triangles {:>8} / {:<8} bytes\n", m.name, m.triangles, m.budgetTriangles, m.bytes,
                   m.budgetBytes);
    fmt::print("folder: {} bytes of {}\n", report.folderBytes, models_test::kMaxFolderBytes);
    for (const auto& p : report.problems) fmt::print(stderr, "{}\n", p);
    if (!report.problems.empty()) {
        fmt::print(stderr, "{} problem(s) in {}\n", report.problems.size(), argv[1]);
        return 1;
    }
    return 0;
}
