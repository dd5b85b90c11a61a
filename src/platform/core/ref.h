#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Object;

// Thrown when a script dereferences a reference whose target is gone or was never set.
// The engine catches it at the hook or sequence boundary and logs it.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

struct Slot {
    Object* object = nullptr;
    std::uint64_t serial = 0;
};

// The live-object table of the running engine. Serials are unique for the whole
// process, so a reference from an earlier engine or an earlier scene never matches a
// newer object that happens to reuse its slot.
struct ObjectTable {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    static inline ObjectTable* current = nullptr;
    static inline std::uint64_t nextSerial = 1;

    Object* lookup(std::uint32_t slot, std::uint64_t serial) const {
        if (slot >= slots.size())
            return nullptr;
        const Slot& s = slots[slot];
        return s.serial == serial ? s.object : nullptr;
    }
};

std::string typeNameOf(const std::type_info& type);
[[noreturn]] void throwMissing(const std::type_info& type, const char* label);
std::uint32_t slotOf(const Object& o);
std::uint64_t serialOf(const Object& o);

}  // namespace detail

// A weak, generation-checked handle to an object or component. It never keeps its
// target alive; once the target is destroyed (or its scene unloads) the handle reads as
// "not live": `bool(ref)` is false, get() answers null and `->` throws MissingReference.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { assign(target); }
    Ref(T& target) { assign(&target); }
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& other)
        : slot_(other.rawSlot()), serial_(other.rawSerial()), label_(other.label()) {}

    T* get() const {
        if (serial_ == 0 || !detail::ObjectTable::current)
            return nullptr;
        return static_cast<T*>(detail::ObjectTable::current->lookup(slot_, serial_));
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    T& deref() const {
        T* p = get();
        if (!p)
            detail::throwMissing(typeid(T), label_);
        return *p;
    }

    void reset() {
        slot_ = 0;
        serial_ = 0;
    }
    // Same target (both unset counts as the same).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return serial_ == other.rawSerial() && (serial_ == 0 || slot_ == other.rawSlot());
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    // Field name used in the MissingReference message; set by the scene loader.
    const char* label() const { return label_; }
    void setLabel(const char* label) { label_ = label; }

    std::uint32_t rawSlot() const { return slot_; }
    std::uint64_t rawSerial() const { return serial_; }

private:
    void assign(T* target) {
        if (!target)
            return;
        slot_ = detail::slotOf(*target);
        serial_ = detail::serialOf(*target);
    }

    std::uint32_t slot_ = 0;
    std::uint64_t serial_ = 0;
    const char* label_ = nullptr;
};

// Narrowing conversion: a reference to U when the target is one, else an empty one.
template <class U, class T>
Ref<U> refCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace engine
