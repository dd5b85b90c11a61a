#pragma once

// What the fuzz targets that read scene and resource files share: the shipped assets, read
// once, and a document read and checked the way the game reads one.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"

namespace fuzzing {

// The shipped assets, as the game has them when it checks a file.
inline const engine::Assets& shippedAssets() {
    static const engine::Assets assets = [] {
        engine::Assets a;
        a.loadDirectory(std::string(BUSLINE_CONTENT_DIR) + "/assets");
        return a;
    }();
    return assets;
}

// Reads `text` as a scene or resource file named `name` against `assets`. A refusal must
// name a problem and a document taken must have none; either broken promise aborts, so
// that the fuzzer reports the input. Null when the file is refused.
inline std::shared_ptr<const engine::SceneDocument> readChecked(std::string_view text, const char* name,
                                                                const engine::Assets& assets) {
    std::vector<std::string> problems;
    auto doc = engine::readSceneText(text, name, engine::Registry::global(), assets, problems);
    const char* broken = !doc && problems.empty()   ? "a file was refused without a problem"
                         : doc && !problems.empty() ? "a file with problems was taken"
                                                    : nullptr;
    if (broken) {
        std::fprintf(stderr, "fuzz (%s): %s\n", name, broken);
        std::abort();
    }
    return doc;
}

}  // namespace fuzzing
