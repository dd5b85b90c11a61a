/*
 * Copies one randomly chosen template, attaches the copy to the bus and schedules its destruction.
 */
#include "world/pick_up_effect.h"

#include "state/game_helpers.h"

namespace busline {

engine::GameObject* PickUpEffect::spawn(const std::vector<engine::Ref<engine::GameObject>>& templates, engine::GameObject& bus) {
    if (templates.empty()) {
        engine::logWarning(kNoTemplatesWarning);
        return nullptr;
    }
    // The upper bound is exclusive: three templates give 0, 1 or 2.
    const int chosen = engine::random().range(0, static_cast<int>(templates.size()));
    const engine::GameObject& original = pickLive(templates, chosen, "prefabsToInstantiate");
    engine::GameObject& copy = engine::instantiate(original);
    engine::Transform& t = copy.transform();
    t.setPosition(bus.transform().position());
    t.setRotation(bus.transform().rotation());
    t.setParent(&bus.transform());
    // Local values count from the parent, so they must follow setParent; set earlier, they would
    // not be relative to the bus.
    t.setLocalPosition({0, kHeight, 0});
    t.setLocalRotation(engine::Quaternion::identity());
    engine::destroy(copy, kLifetime);
    return &copy;
}

}  // namespace busline
