#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

// Timed sequences: C++20 coroutines stepped by the engine once per frame.
//
//   engine::Sequence Door::openAndClose() {
//       animator->play("Open");
//       co_await engine::seconds(2);      // scaled time: stands still while paused
//       co_await engine::realSeconds(1);  // real time
//       co_await engine::nextFrame();
//       co_await closeSlowly();           // another sequence, run to its end
//   }
namespace engine {

class Scheduler;

struct SequenceId {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != UINT32_MAX; }
    friend bool operator==(const SequenceId&, const SequenceId&) = default;
};

class [[nodiscard]] Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }

        std::exception_ptr exception;
        std::coroutine_handle<> continuation;  // the sequence awaiting this one
        std::uint32_t run = UINT32_MAX;        // the scheduler's record of the chain
    };

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_)
                h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (h_)
            h_.destroy();
    }

    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a sequence runs it as part of the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() {
        if (h_ && h_.promise().exception)
            std::rethrow_exception(h_.promise().exception);
    }

private:
    Handle h_;
};

enum class WaitKind : std::uint8_t { NextFrame, Scaled, Real };

struct Wait {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Scaled seconds; 0 (or less) resumes on the next frame.
inline Wait seconds(double s) {
    return {s > 0 ? WaitKind::Scaled : WaitKind::NextFrame, s};
}
inline Wait realSeconds(double s) {
    return {s > 0 ? WaitKind::Real : WaitKind::NextFrame, s};
}
inline Wait nextFrame() {
    return {WaitKind::NextFrame, 0};
}

}  // namespace engine
