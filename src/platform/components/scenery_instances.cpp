/*
 * Turns a flat list of numbers into checked instances and, when asked, into child objects with box
 * colliders. The same check, fault(), serves the problem report and the reading, so both agree on
 * which instances are unsound. Awake and later field writes read the numbers before building
 * colliders, because the colliders are made from drawn_ and not from the raw list. A rebuild
 * replaces the whole collider subtree instead of patching it.
 */
#include "platform/components/scenery_instances.h"

#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "platform/components/collider.h"

namespace engine {

namespace {

// Also the mark by which awake() recognises collider roots that came along with a copied object.
constexpr const char* kColliderRoot = "Instance Colliders";
constexpr std::size_t kShownProblems = 5;  // lines the checker shows before it counts the rest

// Why an instance (its eight numbers) cannot be used, or nothing when it can.
std::optional<std::string> fault(std::span<const float> n, std::size_t paletteSize) {
    // Finiteness comes first because an infinite size would pass the above-zero test below.
    for (std::size_t i = 0; i < SceneryInstances::kStride; ++i)
        if (!std::isfinite(n[i]))
            return fmt::format("number {} is not finite", i);
    // Negated so that anything not strictly positive is refused, zero included.
    for (std::size_t i = 4; i < 7; ++i)
        if (!(n[i] > 0))
            return fmt::format("size {} {} {} is not above zero", n[4], n[5], n[6]);
    // The index is stored as a float, so it must be whole and in range: with three colours 2
    // passes, while 3 and 1.5 fail. An empty palette refuses every instance, as even 0 is out of
    // range.
    const float colour = n[7];
    if (colour < 0 || colour != std::floor(colour) || colour >= static_cast<float>(paletteSize))
        return fmt::format("colour {} is not an index into the palette of {} colour{}", colour, paletteSize,
                           paletteSize == 1 ? "" : "s");
    return std::nullopt;
}

}  // namespace

std::vector<std::string> SceneryInstances::problems(std::span<const Color> palette, std::span<const float> instances) {
    std::vector<std::string> out;
    // With 19 numbers the last 3 are reported here, and the loop below checks the two whole
    // instances.
    if (instances.size() % kStride != 0)
        out.push_back(fmt::format("instances has {} numbers, not a multiple of {} (the last {} are left out)", instances.size(),
                                  kStride, instances.size() % kStride));
    std::size_t bad = 0;
    for (std::size_t at = 0; at + kStride <= instances.size(); at += kStride)
        if (auto why = fault(instances.subspan(at, kStride), palette.size())) {
            // Counting goes on after the shown lines run out, so seven bad instances give five
            // lines and then "2 more".
            if (++bad <= kShownProblems)
                out.push_back(fmt::format("instance {}: {}", at / kStride, *why));
        }
    if (bad > kShownProblems)
        out.push_back(fmt::format("{} more instances are unsound", bad - kShownProblems));
    // Palette values are checked only in this report; readInstances() looks at the palette's size
    // alone and leaves no instance out for a bad colour value.
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Color& c = palette[i];
        if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a))
            out.push_back(fmt::format("palette colour {} is not finite", i));
    }
    return out;
}

void SceneryInstances::readInstances() {
    drawn_.clear();
    drawn_.reserve(instances.size() / kStride);
    std::size_t bad = 0;
    std::string first;
    const std::span<const float> all(instances);
    for (std::size_t at = 0; at + kStride <= all.size(); at += kStride) {
        const std::span<const float> n = all.subspan(at, kStride);
        if (auto why = fault(n, palette.size())) {
            // Only the first reason is kept, so a long bad list still ends in a single warning per
            // reading.
            if (bad++ == 0)
                first = fmt::format("instance {}: {}", at / kStride, *why);
            continue;
        }
        // The colour cast loses nothing, because fault() let through only whole numbers within the
        // palette. The index is the place in the raw list, so gaps show: if instance 1 is left
        // out, drawn_ holds indexes 0 and 2.
        drawn_.push_back(Instance{{n[0], n[1], n[2]},
                                  n[3],
                                  {n[4], n[5], n[6]},
                                  static_cast<std::uint32_t>(n[7]),
                                  static_cast<std::uint32_t>(at / kStride)});
    }
    const std::size_t tail = all.size() % kStride;
    if (bad > 0 || tail > 0) {
        std::string what =
            bad > 0 ? fmt::format("left out {} unsound instance{} (first: {})", bad, bad == 1 ? "" : "s", first) : std::string();
        if (tail > 0)
            what += fmt::format("{}left out {} trailing number{} (not a whole instance)", what.empty() ? "" : "; ", tail,
                                tail == 1 ? "" : "s");
        Engine::current().log().warning(fmt::format("SceneryInstances on {}: {}", gameObject().path(), what));
    }
    // Raised on every reading, even one that gives the same instances, so a front end may rebuild
    // without need but does not miss a change.
    ++version_;
}

void SceneryInstances::dropColliders() {
    if (GameObject* root = colliders_.get()) {
        root->setActive(false);  // off at once, gone at the end of the frame
        Engine::current().destroy(*root);
    }
    // Forgotten at once, so colliderRoot() stops naming the old object while it waits to be
    // destroyed.
    colliders_.reset();
}

void SceneryInstances::buildColliders() {
    // Dropping comes before the early return, so turning `collide` off or emptying the list
    // removes the old colliders.
    dropColliders();
    if (!collide || drawn_.empty())
        return;
    Engine& engine = Engine::current();
    GameObject& self = gameObject();
    const int scene = self.sceneHandle();
    // Made inactive-in-waiting and brought live together, as the scene loader does: no hook
    // runs until every collider is in place, and none of them passes through the scene's roots.
    std::vector<GameObject*> made;
    made.reserve(drawn_.size() + 1);
    GameObject& root = engine.createInScene(kColliderRoot, scene, true, false);
    engine.attachForLoad(root, self);
    root.tag = tag;
    root.layer = self.layer;
    made.push_back(&root);
    for (const Instance& in : drawn_) {
        GameObject& g = engine.createInScene(fmt::format("Instance {}", in.index), scene, true, false);
        engine.attachForLoad(g, root);
        g.tag = tag;
        g.layer = self.layer;
        Transform& t = g.transform();
        t.setLocalPosition(in.position);
        if (in.yaw != 0)
            t.setLocalRotation(Quaternion::euler(0, in.yaw, 0));
        // The size goes on the collider and not into the transform's scale; the box is centred by
        // the child's own position.
        g.addComponent<BoxCollider>().size = in.size;
        made.push_back(&g);
    }
    // Set before activation, so hooks that run as the colliders come alive can already find this
    // component through owning().
    colliders_ = Ref<GameObject>(root);
    engine.activateCreated(made);
}

// Relies on the fixed depth built above: component's object, collider root, instance. The middle
// object is compared by identity with colliderRoot(), so an unrelated child that happens to share
// the root's name does not match. The root itself is no instance and gives null.
SceneryInstances* SceneryInstances::owning(const GameObject& g) {
    const Transform* holder = g.transform().parent();
    const Transform* top = holder ? holder->parent() : nullptr;
    if (!top)
        return nullptr;
    for (SceneryInstances* s : top->gameObject().getComponents<SceneryInstances>())
        if (s->colliderRoot() == &holder->gameObject())
            return s;
    return nullptr;
}

void SceneryInstances::awake() {
    // A copy of the object brings copies of the colliders along; this component builds its own.
    for (Transform* child : std::vector<Transform*>(transform().children()))
        if (GameObject& g = child->gameObject(); g.name == kColliderRoot && &g != colliders_.get()) {
            g.setActive(false);
            Engine::current().destroy(g);
        }
    // From here on fieldsChanged() acts; before this, field writes wait for the reading just
    // below.
    awoken_ = true;
    readInstances();
    buildColliders();
}

void SceneryInstances::fieldsChanged() {
    if (!awoken_)
        return;  // awake reads them
    readInstances();
    // Existing colliders count as well as the flag: when `collide` has just been turned off,
    // buildColliders() must still run to remove them. With neither, there is nothing to do.
    if (colliders_ || collide)
        buildColliders();
}

void SceneryInstances::describe(TypeBuilder<SceneryInstances>& t) {
    t.field("shape", &SceneryInstances::shape)
        .field("palette", &SceneryInstances::palette)
        .field("collide", &SceneryInstances::collide)
        .field("tag", &SceneryInstances::tag)
        .field("instances", &SceneryInstances::instances)
        .field("model", &SceneryInstances::model)
        .field("texture", &SceneryInstances::texture)
        .field("emissive", &SceneryInstances::emissive)
        .field("light", &SceneryInstances::light);
}

}  // namespace engine
