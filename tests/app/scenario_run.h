#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "app/headless/runner.h"

namespace app::headless {

// What one scenario text gave, run on a content folder of a test's own.
struct ScenarioRun {
    FileResult result;
    std::string out, err;
};

inline ScenarioRun runScenarioOn(const std::filesystem::path& content, const std::string& text) {
    ScenarioOptions o;
    o.contentDir = content;
    std::ostringstream out, err;
    ScenarioRun r;
    r.result = runScenarioText(text, "t.scn", content, o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace app::headless
