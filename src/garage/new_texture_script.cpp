/*
 * Moves an index through a list of textures and puts the chosen one in a material's _MainTex slot.
 * Both steps stop at the ends of the list instead of wrapping round, and they refresh the material
 * only after the index has moved.
 */
#include "garage/new_texture_script.h"

namespace busline {

void NewTextureScript::Next() {
    // The signed cast matters for an empty list: 0 - 1 gives -1, so index 0 stops here, where an
    // unsigned size would wrap to a huge limit.
    if (textureIndex >= static_cast<std::int32_t>(textures.size()) - 1)
        return;
    ++textureIndex;
    UpdateTexture();
}

void NewTextureScript::Prev() {
    if (textureIndex <= 0)
        return;
    --textureIndex;
    UpdateTexture();
}

void NewTextureScript::UpdateTexture() {
    const auto& texture = engine::at(textures, textureIndex, "textures");
    if (!bus1) {
        engine::logWarning("NewTextureScript: bus1 is not set; nothing to show the texture on");
        return;
    }
    bus1->setTexture("_MainTex", texture);
}

void NewTextureScript::describe(engine::TypeBuilder<NewTextureScript>& t) {
    t.field("bus1", &NewTextureScript::bus1)
        .field("textureIndex", &NewTextureScript::textureIndex)
        .field("textures", &NewTextureScript::textures)
        .method("Next", &NewTextureScript::Next)
        .method("Prev", &NewTextureScript::Prev)
        .method("UpdateTexture", &NewTextureScript::UpdateTexture);
}

}  // namespace busline
