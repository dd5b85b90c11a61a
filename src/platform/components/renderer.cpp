#include "platform/components/renderer.h"

namespace engine {

Material* Renderer::ownMaterial() const {
    if (!own_ || copiedFrom_ != sharedMaterial)
        return nullptr;
    return own_.get();
}

std::shared_ptr<Material> Renderer::material() {
    if (ownMaterial())
        return own_;
    own_ = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    own_->name = (sharedMaterial ? sharedMaterial->name : std::string("Default")) + " (Instance)";
    copiedFrom_ = sharedMaterial;
    return own_;
}

void Renderer::setMaterial(std::shared_ptr<Material> m) {
    sharedMaterial = std::move(m);
    own_.reset();
    copiedFrom_.reset();
}

const Material* Renderer::drawnMaterial() const {
    if (const Material* own = ownMaterial())
        return own;
    return sharedMaterial.get();
}

void Renderer::describe(TypeBuilder<Renderer>& t) {
    t.field("shape", &Renderer::shape).field("size", &Renderer::size).field("color", &Renderer::color);
    t.field("sharedMaterial", &Renderer::sharedMaterial);
}

void RenderSettings::describe(TypeBuilder<RenderSettings>& t) {
    t.staticField("ambientLight", &RenderSettings::ambientLight, Color{0.2f, 0.2f, 0.2f, 1.0f});
}

}  // namespace engine
