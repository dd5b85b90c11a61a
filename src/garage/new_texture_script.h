#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"

namespace busline {

// Steps a garage bus's body material through a list of textures for preview; nothing is
// saved.
class NewTextureScript : public engine::Behaviour {
public:
    std::shared_ptr<engine::Material> bus1;
    std::int32_t textureIndex = 0;
    std::vector<std::shared_ptr<engine::Texture>> textures;

    void Next();
    void Prev();
    void UpdateTexture();

    static void describe(engine::TypeBuilder<NewTextureScript>& t);
};

}  // namespace busline
