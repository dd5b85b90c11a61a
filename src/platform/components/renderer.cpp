/*
 * Picks the material a renderer draws with and keeps the list of lights that are on. A renderer
 * draws the shared material until material() makes a private copy, which then wins while
 * sharedMaterial stays the same. Lights join and leave a per-engine list as they are enabled and
 * disabled, and sun() searches it for the brightest.
 */
#include "platform/components/renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/ref.h"

namespace engine {

namespace {
// The lights that are on, the running engine's own.
struct LiveLights {
    std::vector<Ref<Light>> lights;
};

std::vector<Ref<Light>>& liveLights(Engine& e) {
    return e.local<LiveLights>().lights;
}

float brightness(const Light& l) {
    float i = std::isfinite(l.intensity) ? std::max(l.intensity, 0.0f) : 0.0f;
    return i * (0.2126f * l.color.r + 0.7152f * l.color.g + 0.0722f * l.color.b);
}
}  // namespace

Material* Renderer::ownMaterial() const {
    // Assigning sharedMaterial directly makes the copy stale here, with no setter call needed.
    if (!own_ || copiedFrom_ != sharedMaterial)
        return nullptr;
    return own_.get();
}

std::shared_ptr<Material> Renderer::material() {
    if (ownMaterial())
        return own_;
    // With no shared material a default one is made; copiedFrom_ is then null too, so later calls
    // reuse it.
    own_ = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    own_->name = (sharedMaterial ? sharedMaterial->name : std::string("Default")) + " (Instance)";
    copiedFrom_ = sharedMaterial;
    return own_;
}

void Renderer::setMaterial(std::shared_ptr<Material> m) {
    sharedMaterial = std::move(m);
    // Needed even when the same material is set again, as the old copy would still match and be
    // drawn.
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
    t.field("model", &Renderer::model).field("texture", &Renderer::texture).field("emissive", &Renderer::emissive);
}

void RenderSettings::describe(TypeBuilder<RenderSettings>& t) {
    t.staticField("ambientLight", &RenderSettings::ambientLight, kDefaultAmbient);
}

void Light::onEnable() {
    auto& lights = liveLights(Engine::current());
    // Dropping this light first prevents a duplicate entry; dead refs go too.
    std::erase_if(lights, [this](const Ref<Light>& r) { return !r || r.get() == this; });
    lights.emplace_back(*this);
}

void Light::onDisable() {
    std::erase_if(liveLights(Engine::current()), [this](const Ref<Light>& r) { return !r || r.get() == this; });
}

Light* Light::sun() {
    Engine* e = Engine::currentOrNull();
    if (!e)
        return nullptr;
    Light* best = nullptr;
    for (const Ref<Light>& r : liveLights(*e)) {
        Light* l = r.get();
        // The strict comparison keeps the earlier light on a tie. White at intensity 1 scores 1.0
        // and beats pure green at 1.2, about 0.86.
        if (l && l->isActiveAndEnabled() && (!best || brightness(*l) > brightness(*best)))
            best = l;
    }
    return best;
}

void Light::describe(TypeBuilder<Light>& t) {
    t.field("color", &Light::color).field("intensity", &Light::intensity);
}

}  // namespace engine
