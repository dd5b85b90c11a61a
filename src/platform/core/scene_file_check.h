#pragma once

// The checks of a scene document, run over its JSON tree once the text has been read into
// `doc->json` (reading is scene_file.cpp's). Each pass is its own function, in this order:
// the document's shape, the ids, each object's own keys and component types, the parent
// chains, and the components' fields with their references, calls and assets.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_file.h"

namespace engine {

// Fills in the document from its tree and checks all of it. On any problem answers null and
// appends one line per problem to `problems`.
std::shared_ptr<const SceneDocument> checkSceneDocument(std::shared_ptr<SceneDocument> doc, const Registry& registry,
                                                        const Assets& assets, std::vector<std::string>& problems);

}  // namespace engine
