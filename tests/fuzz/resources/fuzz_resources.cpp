// Resource and asset files from bytes. An input is an asset file, a NUL byte and a resource
// file: the asset file is read over the shipped assets, the resource file is read and
// checked against them and, when it passes, its objects are created in the active scene of
// an engine with every game type and system and those assets, as the game does when a
// script asks for a resource, and the first frames run. An input without a NUL is tried as
// each kind of file on its own, the asset file into assets of its own (so the shipped files
// serve as seeds as they are).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"

#include "app/game/engine_factory.h"
#include "fuzz_documents.h"

namespace {

// Start and the first updates of the resource's objects.
constexpr int kFrames = 3;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_resources: %s\n", what);
    std::abort();
}

// Every asset a material holds is one the assets hold under that name.
void checkMaterials(const engine::Assets& assets) {
    for (const auto& [name, material] : assets.materials()) {
        if (!material || material->name != name)
            fail("a material is held under another name");
        if (material->mainTexture && assets.find<engine::Texture>(material->mainTexture->name) == nullptr)
            fail("a material's texture is not among the assets");
    }
}

// Each input works on a copy of the shipped assets of its own (the copy shares the assets
// themselves, which reading never changes: it only adds and replaces entries).
void readResource(std::string_view assetText, std::string_view resourceText) {
    engine::Assets assets = fuzzing::shippedAssets();
    if (!assetText.empty()) {
        assets.loadTexts({{"fuzz_assets.json", std::string(assetText)}});
        checkMaterials(assets);
    }
    if (resourceText.empty())
        return;
    const auto doc = fuzzing::readChecked(resourceText, "fuzz_resource.json", assets);
    if (!doc)
        return;
    // A fresh engine stands for a fresh start of the game, with the assets the resource was
    // checked against.
    engine::EngineConfig config;
    config.echoLog = false;
    auto game = app::makeEngine(std::move(config));
    game->assets() = std::move(assets);
    const std::vector<engine::GameObject*> created = engine::instantiateDocument(*doc, *game);
    if (created.size() != doc->objects.size())
        fail("not every object of the resource was created");
    game->runFrames(kFrames);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    app::registerAllTypes();
    fuzzing::shippedAssets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        readResource(text.substr(0, nul), text.substr(nul + 1));
        return 0;
    }
    // On its own an asset file is read into assets of its own too, so that what it holds
    // is not hidden behind a shipped asset of the same name.
    engine::Assets alone;
    alone.loadTexts({{"fuzz_assets.json", std::string(text)}});
    checkMaterials(alone);
    readResource({}, text);
    return 0;
}
