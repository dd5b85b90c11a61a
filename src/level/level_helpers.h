#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"

#include "state/saved_keys.h"

// Small pieces the level controller's files share. Panels, labels and sounds left unset
// in a scene are skipped: a level without its tutorial hand still plays. Arrays indexed
// by a saved value are checked and name the key when the value falls outside them.
namespace busline::level {

inline std::int32_t stored(const char* key) {
    return engine::store().getInt(key);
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

// The element of a scene array picked by a saved index: out of range throws an
// engine::IndexOutOfRange naming the key, its value and the array; an unset element
// throws MissingReference naming the array.
template <class T>
T& pick(const std::vector<engine::Ref<T>>& items, const char* key, const char* array) {
    const std::string source = std::string("\"") + key + "\"";
    const engine::Ref<T>& ref = engine::at(items, stored(key), array, source);
    T* target = ref.get();
    if (!target)
        throw engine::MissingReference(std::string(array) + "[" + std::to_string(stored(key)) + "] (" + source +
                                       ") is not set or was destroyed");
    return *target;
}
// The same for an index that was drawn or fixed rather than saved.
template <class T>
T& element(const std::vector<engine::Ref<T>>& items, long long index, const char* array) {
    const engine::Ref<T>& ref = engine::at(items, index, array);
    T* target = ref.get();
    if (!target)
        throw engine::MissingReference(std::string(array) + "[" + std::to_string(index) + "] is not set or was destroyed");
    return *target;
}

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
inline void setText(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* t = label.get())
        t->text = std::move(text);
}
inline void play(const engine::Ref<engine::AudioSource>& source) {
    if (auto* s = source.get())
        s->play();
}
inline void stop(const engine::Ref<engine::AudioSource>& source) {
    if (auto* s = source.get())
        s->stop();
}
// A direct child of `parent` by name, switched on or off; a missing one is skipped.
inline void setChildActive(const engine::Ref<engine::GameObject>& parent, std::string_view name, bool active) {
    if (auto* p = parent.get())
        if (auto* child = p->transform().find(name))
            child->gameObject().setActive(active);
}

}  // namespace busline::level
