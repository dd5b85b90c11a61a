#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/components/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"

#include "state/saved_keys.h"

// Small pieces every game script shares: saved values, switching objects on and off,
// labels, sounds and checked picks from scene arrays. Panels, labels and sounds left
// unset in a scene are skipped: a level without its tutorial hand still plays, a menu
// without its about panel still works. Arrays indexed by a saved value are checked and
// name the key when the value falls outside them.
namespace busline {

// Saved values.
inline std::int32_t stored(std::string_view key) {
    return engine::store().getInt(key);
}
inline void store(std::string_view key, std::int32_t value) {
    engine::store().setInt(key, value);
}
inline std::int32_t busIndex() {
    return stored(keys::BusToPlayInGame);
}
inline std::int32_t levelIndex() {
    return stored(keys::LevelToPlay);
}
inline std::int32_t parkingIndex() {
    return stored(keys::ParkingLevelToPlay);
}
inline std::int32_t storedMode() {
    return stored(keys::ModeToPlay);
}
inline bool isParking() {
    return stored(keys::TypeToPlay) != static_cast<std::int32_t>(LevelType::Driving);
}

// Where a saved index came from, as the checked picks name it: the key in quotes.
inline std::string keySource(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// An element picked by an index that was drawn, fixed or passed by a scene call (or read
// from the store by the caller, who then names the key in `source`): out of range throws
// an engine::IndexOutOfRange naming the array, the value and `source`; the engine's fault
// guard logs it. The element comes back as the array holds it: an unset reference stays
// the caller's to skip or refuse.
template <class V>
auto& pickAt(V& items, long long index, const char* array, std::string_view source = {}) {
    return engine::at(items, index, array, source);
}

// The live target of the reference picked from `items` at `index`, checked as pickAt
// does; an unset or destroyed element throws engine::MissingReference naming
// array[index] (and `source` when given).
template <class T>
T& pickLive(const std::vector<engine::Ref<T>>& items, long long index, const char* array, std::string_view source = {}) {
    T* target = pickAt(items, index, array, source).get();
    if (!target) {
        std::string where = std::string(array) + "[" + std::to_string(index) + "]";
        if (!source.empty())
            where += " (" + std::string(source) + ")";
        throw engine::MissingReference(where + " is not set or was destroyed");
    }
    return *target;
}

// The live target picked by the saved index under `key`: out of range throws an
// engine::IndexOutOfRange naming the key, its value and the array; an unset element
// throws engine::MissingReference naming the array, the value and the key.
template <class T>
T& pickSaved(const std::vector<engine::Ref<T>>& items, std::string_view key, const char* array) {
    return pickLive(items, stored(key), array, keySource(key));
}

// Objects on and off.
inline void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (auto* g = object.get())
        g->setActive(active);
}
inline void show(const engine::Ref<engine::GameObject>& object) {
    setActive(object, true);
}
inline void hide(const engine::Ref<engine::GameObject>& object) {
    setActive(object, false);
}
// The object a component sits on, switched on or off.
template <class T>
void setObjectActive(const engine::Ref<T>& component, bool active) {
    if (auto* c = component.get())
        c->gameObject().setActive(active);
}
// A direct child of `parent` by name, switched on or off; a missing one is skipped.
inline void setChildActive(const engine::Ref<engine::GameObject>& parent, std::string_view name, bool active) {
    if (auto* p = parent.get())
        if (auto* child = p->transform().find(name))
            child->gameObject().setActive(active);
}

// Labels and widgets.
inline void setText(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* t = label.get())
        t->text = std::move(text);
}
template <class T>
void setInteractable(const engine::Ref<T>& widget, bool interactable) {
    if (auto* w = widget.get())
        w->interactable = interactable;
}

// Sounds.
inline void play(const engine::Ref<engine::AudioSource>& source) {
    if (auto* s = source.get())
        s->play();
}
inline void stop(const engine::Ref<engine::AudioSource>& source) {
    if (auto* s = source.get())
        s->stop();
}

}  // namespace busline
