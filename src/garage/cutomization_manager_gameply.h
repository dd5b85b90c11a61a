#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"

namespace busline {

// Dresses the level's bus from the saved choices of bus one or bus two ("SelectedBus"):
// body texture or paint colour, flag and sticker. With nothing chosen the bus stays as
// authored, except that flags and stickers are hidden.
class CutomizationManagerGameply : public engine::Behaviour {
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;
    using Textures = std::vector<std::shared_ptr<engine::Texture>>;
    using MaterialRef = std::shared_ptr<engine::Material>;

    std::vector<GameObjectRef> busOneStickers;  // sticker number - 1
    Textures busOneTextures;
    Textures busOneFlags;  // for both buses
    std::shared_ptr<engine::Texture> busOneWhiteTexture;
    std::vector<engine::Color> busOnePaints;  // for both buses
    MaterialRef flags;                        // flag material of bus one
    MaterialRef flags1;                       // flag material of bus two
    GameObjectRef flagObject;
    MaterialRef busOneMaterial;
    MaterialRef busTwoMaterial;
    std::shared_ptr<engine::Texture> busTwoWhiteTexture;
    GameObjectRef busTwoflagObject;
    MaterialRef busTwoFlagsMaterial;  // read by nothing
    std::vector<GameObjectRef> busTwoStickers;
    Textures busTwoTextures;
    std::int32_t busIndex = 0;

    void start() override;

    static void describe(engine::TypeBuilder<CutomizationManagerGameply>& t);
};

}  // namespace busline
