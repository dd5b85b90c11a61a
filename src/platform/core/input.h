#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

enum class Key : std::size_t {
    None,
    Tab,
    LeftShift,
    RightShift,
    Return,
    Escape,
    Space,
    Backspace,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// Keyboard state as the scripts see it. A front end (the desktop window, or a test)
// presses and releases keys between frames; a key "goes down" in the first frame in
// which it is held, and "comes up" in the first frame after its release.
// What the player last played with. Front ends note it as events come in; what the game
// shows for touch (pedals, steering arrows) hides while a keyboard or a pad is in use.
enum class InputDevice { Pointer, Keyboard, Gamepad };

class Input {
public:
    InputDevice lastDevice() const { return lastDevice_; }
    void noteDevice(InputDevice d) {
        lastDevice_ = d;
        if (d != InputDevice::Pointer)
            ++keyOrPadUses_;
    }
    // How many times a keyboard or a pad was noted, so that a reader polling now and then
    // misses none between two of its looks.
    std::uint64_t keyOrPadUses() const { return keyOrPadUses_; }

    void press(Key k) { held_.set(index(k)); }
    void release(Key k) { held_.reset(index(k)); }
    void releaseAll() { held_.reset(); }

    bool getKey(Key k) const { return held_.test(index(k)); }
    bool getKeyDown(Key k) const { return held_.test(index(k)) && !before_.test(index(k)); }
    bool getKeyUp(Key k) const { return !held_.test(index(k)) && before_.test(index(k)); }
    bool anyKeyDown() const { return (held_ & ~before_).any(); }

    // Called by the engine at the end of each frame.
    void endFrame() { before_ = held_; }

    // "Tab", "LeftShift", "A", "F1", ... ; Key::None for an unknown name.
    static Key fromName(std::string_view name);
    static std::string_view name(Key k);

private:
    static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
    std::bitset<static_cast<std::size_t>(Key::Count)> held_, before_;
    InputDevice lastDevice_ = InputDevice::Pointer;
    std::uint64_t keyOrPadUses_ = 0;
};

}  // namespace engine
