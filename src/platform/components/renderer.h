#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace engine {

// The primitive a front end draws for a renderer; the game has no meshes of its own.
enum class RenderShape { Box, Cylinder, Plane, Sphere, Capsule, Quad };

inline std::span<const std::string_view> enumNames(RenderShape) {
    static constexpr std::array<std::string_view, 6> names{"Box", "Cylinder", "Plane", "Sphere", "Capsule", "Quad"};
    return names;
}

// What an object looks like. The engine only keeps the state; the desktop front end
// reads it to draw.
class Renderer : public Behaviour {
public:
    RenderShape shape = RenderShape::Box;
    Vector3 size = Vector3::one();  // drawn extents before the transform's scale
    Color color = Color::white();   // tint over the material's colour
    std::shared_ptr<Material> sharedMaterial;
    // A model of the game's content (content/models/<model>.glb, listed in models.json) that
    // a front end with models draws in place of `shape`, fitted to the same box the shape
    // fills (its bounds onto size x scale). Empty: the shape. Headless runs never read it.
    std::string model;
    // The texture the shape is drawn with (a name of content/textures/textures.json), mapped
    // in metres on each face; empty: the material's main texture when it has an image, else
    // none. A model's own parts keep their own textures.
    std::string texture;
    // Drawn at its own colour whatever the light (lit windows, lamp heads, signs at night).
    bool emissive = false;

    // The renderer's own material: on first use a private copy of the shared one (or a
    // plain white one when there is none), so edits change this renderer only. Setting
    // the shared material another way drops the copy.
    std::shared_ptr<Material> material();
    // Makes `m` the shared material and drops any private copy.
    void setMaterial(std::shared_ptr<Material> m);
    const std::shared_ptr<Material>& sharedMaterialRef() const { return sharedMaterial; }
    bool hasOwnMaterial() const { return ownMaterial() != nullptr; }
    // What to draw with: the private copy if there is one, else the shared material
    // (may be null).
    const Material* drawnMaterial() const;

    static void describe(TypeBuilder<Renderer>& t);

private:
    // The copy, unless the shared material changed since it was made.
    Material* ownMaterial() const;
    std::shared_ptr<Material> own_;
    std::shared_ptr<Material> copiedFrom_;
};

// Scene-wide lighting that scripts set (night driving changes the ambient light). Like
// the rest of a scene's lighting it belongs to the scene: every scene load starts again
// from the default (see SceneLighting).
class RenderSettings : public Component {
public:
    static inline const Color kDefaultAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    static inline Color ambientLight = kDefaultAmbient;

    static void describe(TypeBuilder<RenderSettings>& t);
};

// A directional light: the sun of a day scene, the moon of a night one. A front end lights
// the scene by the brightest one that is on; with none it uses a plain daylight sun.
class Light : public Behaviour {
public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;

    // The brightest light active in the hierarchy and enabled, or null.
    static Light* sun();

    void onEnable() override;
    void onDisable() override;
    static void describe(TypeBuilder<Light>& t);
};

// Puts the scene-wide lighting back to its defaults whenever a scene is unloaded.
class SceneLighting final : public System {
public:
    void sceneUnloading() override { RenderSettings::ambientLight = RenderSettings::kDefaultAmbient; }
};

}  // namespace engine
