// A scene file's bytes through everything the game does with a scene it loads: the quick
// JSON reader (held to what the full parser reads from the same text), the scene reader
// and its checks, and, for a document that passes them, its objects created in an engine
// with every game type and system (their awake and onEnable hooks run), its first frames
// run, and the scene unloaded again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_file_json.h"

#include "app/game/engine_factory.h"
#include "fuzz_documents.h"

namespace {

// Start and the first updates of every object: what the first moments of a loaded scene run.
constexpr int kFrames = 3;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_scene: %s\n", what);
    std::abort();
}

// The same tree, kinds of numbers included: the full parser's equality takes 1 and 1.0
// for one value, which would hide a quick reader that reads an integer as a double.
bool sameTree(const engine::Json& a, const engine::Json& b) {
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
        case engine::Json::value_t::object: {
            if (a.size() != b.size())
                return false;
            for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
                if (i.key() != j.key() || !sameTree(i.value(), j.value()))
                    return false;
            return true;
        }
        case engine::Json::value_t::array: {
            if (a.size() != b.size())
                return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!sameTree(a[i], b[i]))
                    return false;
            return true;
        }
        case engine::Json::value_t::number_float:
            // 0.0 and -0.0 compare equal but are not the same value.
            return a == b && std::signbit(a.get<double>()) == std::signbit(b.get<double>());
        default:
            return a == b;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    app::registerAllTypes();
    fuzzing::shippedAssets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Whatever the quick reader takes, the full parser takes too, into the same tree.
    engine::Json quick;
    if (engine::readPlainJson(text, quick)) {
        const engine::Json full = engine::Json::parse(text, nullptr, false);
        if (full.is_discarded())
            fail("the quick reader took text the full parser refuses");
        if (!sameTree(quick, full))
            fail("the quick reader read another tree than the full parser");
    }

    const auto doc = fuzzing::readChecked(text, "fuzz.json", fuzzing::shippedAssets());
    if (!doc)
        return 0;

    // A fresh engine stands for a fresh start of the game: nothing of one input reaches the next.
    engine::EngineConfig config;
    config.echoLog = false;
    auto game = app::makeEngine(std::move(config));
    game->unloadScene(game->activeSceneHandle());
    game->setActiveScene(game->newSceneHandle());
    const std::vector<engine::GameObject*> created = engine::instantiateDocument(*doc, *game);
    if (created.size() != doc->objects.size())
        fail("not every object of the scene was created");
    game->runFrames(kFrames);
    game->unloadScene(game->activeSceneHandle());
    return 0;
}
