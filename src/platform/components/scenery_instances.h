#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/components/renderer.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace engine {

// Many still things of one shape in one component: the buildings of a street, the trees of
// a park, the lamps along a road. Each instance is eight numbers in `instances`: its centre
// (in the object's own space), its yaw in degrees about the vertical, its size along its own
// axes, and an index into `palette`. The object's layer applies to all of them.
//
// With `collide`, the component gives every instance a solid box of the instance's size at
// its place and yaw: at awake it makes a child object "Instance Colliders" with one child
// per instance ("Instance N", N its place in the list), tagged `tag`, carrying a BoxCollider.
// Physics files them among its still colliders like any other, so a body driving into one
// meets a collider whose object has the tag. They are made by the component and never come
// from a scene file; the object's active state switches them with it, and writing the fields
// from outside builds them again.
//
// A front end draws the instances in batches from `drawn()`; headless runs do nothing for
// them per frame. An instance with a number that is not finite, a size that is not above
// zero or a colour index that is not one of the palette's is left out (one warning for the
// component), as is an incomplete group of numbers at the end.
class SceneryInstances : public Behaviour {
public:
    static constexpr std::size_t kStride = 8;  // numbers per instance

    RenderShape shape = RenderShape::Box;
    std::vector<Color> palette;
    bool collide = false;
    std::string tag = "Untagged";
    std::vector<float> instances;
    // How a front end with models and textures draws the instances (headless runs ignore
    // these): `model` in place of `shape`, fitted to each instance's box as the shape is;
    // `texture` on the shape's faces, in metres; `emissive` at their own colour whatever the
    // light; `light` > 0: each instance is a lamp that lights the ground within that many
    // metres when the daylight is gone.
    std::string model;
    std::string texture;
    bool emissive = false;
    float light = 0;

    // One sound instance, as read from `instances`.
    struct Instance {
        Vector3 position;  // in the object's own space
        float yaw = 0;     // degrees about the object's up axis
        Vector3 size;
        std::uint32_t colour = 0;  // a valid index into `palette`
        std::uint32_t index = 0;   // its place in `instances` (counted in instances)
    };

    // What is wrong with the numbers, one line per problem (at most a few lines per kind,
    // then a count): empty when every instance is sound. The scene checker uses it.
    static std::vector<std::string> problems(std::span<const Color> palette, std::span<const float> instances);

    // The sound instances, read once at awake (and again when the fields are written).
    const std::vector<Instance>& drawn() const { return drawn_; }
    // Goes up whenever drawn() changes, so that a front end knows to build its batches again.
    std::uint64_t version() const { return version_; }
    // The object holding the colliders; null without `collide` or before awake.
    GameObject* colliderRoot() const { return colliders_.get(); }
    // The component whose instance `g` is the collider of (what a contact names), or null
    // when `g` is no instance's.
    static SceneryInstances* owning(const GameObject& g);

    void awake() override;
    void fieldsChanged() override;

    static void describe(TypeBuilder<SceneryInstances>& t);

private:
    void readInstances();
    void buildColliders();
    void dropColliders();

    std::vector<Instance> drawn_;
    std::uint64_t version_ = 0;
    Ref<GameObject> colliders_;
    bool awoken_ = false;
};

}  // namespace engine
