/*
 * Runs coroutine sequences for behaviours, along with delayed method calls and delayed object
 * destruction. A sequence lives in a slot of `runs_` and runs at once up to its first wait, which
 * files the slot in the next-frame list or in a heap ordered by deadline. Once a frame `runDue`
 * takes out what is due and resumes the innermost coroutine of each slot. Slots are reused, so
 * queue entries and ids carry a generation, and those left behind by a released run no longer
 * match and are skipped.
 */
#include "platform/core/scheduler.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/core/engine.h"

namespace engine {

// Deadlines are compared with a little slack so that a wait of 3.5 s resumes on the
// frame that reaches 3.5 s even though the clock is a sum of 1/60 steps.
static constexpr double kSlack = 1e-9;

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        // The run must point at the parent before control moves there, or its next resume would go
        // to the child that has finished.
        if (Engine* e = Engine::currentOrNull())
            e->scheduler().setCurrent(p.run, p.continuation);
        return p.continuation;
    }
    // With no parent this is the root: control returns to `Scheduler::resume`, which then finds
    // the root done.
    return std::noop_coroutine();
}

std::coroutine_handle<> Sequence::await_suspend(Handle parent) noexcept {
    auto& child = h_.promise();
    child.continuation = parent;
    // The child takes its parent's run index, so a wait at any depth suspends the same run.
    child.run = parent.promise().run;
    if (Engine* e = Engine::currentOrNull())
        e->scheduler().setCurrent(child.run, h_);
    return h_;
}

void Wait::await_suspend(Sequence::Handle h) const {
    Engine::current().scheduler().suspend(h.promise().run, kind, seconds);
}

Scheduler::~Scheduler() {
    for (auto& r : runs_)
        if (r.inUse && r.root)
            r.root.destroy();
}

SequenceId Scheduler::start(Behaviour& owner, Sequence seq, std::string_view name) {
    if (!seq.valid())
        return {};
    std::uint32_t idx;
    if (!freeRuns_.empty()) {
        idx = freeRuns_.back();
        freeRuns_.pop_back();
    } else {
        idx = static_cast<std::uint32_t>(runs_.size());
        runs_.emplace_back();
    }
    Run& r = runs_[idx];
    r.owner = &owner;
    r.root = seq.release();
    r.current = r.root;
    r.inUse = true;
    r.running = false;
    r.killed = false;
    r.name.assign(name);
    // Set before the first resume, because waits and awaited children read the index from the
    // promise.
    r.root.promise().run = idx;
    ++live_;
    owner.sequences_.push_back(idx);
    // The id is built before the body runs. A body that ends without waiting releases the slot and
    // raises its generation, so the id returned is already stale and stopping it does nothing.
    SequenceId id{idx, r.generation};
    if (onSequenceStart)
        onSequenceStart(owner, name);
    resume(idx);
    return id;
}

void Scheduler::suspend(std::uint32_t run, WaitKind kind, double seconds) {
    if (run >= runs_.size() || !runs_[run].inUse) {
        engine_.log().error("a sequence waited without being started by a behaviour; it will not resume");
        return;
    }
    // `order_` breaks ties, so equal deadlines in one heap resume in the order they were filed.
    Due d{0, order_++, run, runs_[run].generation};
    const Time& t = engine_.time();
    switch (kind) {
        case WaitKind::NextFrame:
            nextFrame_.push_back(d);
            break;
        case WaitKind::Scaled:
            d.at = t.time + seconds;
            scaled_.push(d);
            break;
        case WaitKind::Real:
            d.at = t.unscaledTime + seconds;
            real_.push(d);
            break;
    }
}

void Scheduler::resume(std::uint32_t idx) {
    Run& r = runs_[idx];
    // While this is set, stopping the run only marks it killed, since destroying the frame of a
    // body still on the call stack would pull it from under itself.
    r.running = true;
    std::coroutine_handle<> h = r.current;
    h.resume();
    // `runs_` may have grown while the body ran.
    Run& after = runs_[idx];
    after.running = false;
    // A killed run is released without `finish`, so an exception it ended with is not reported.
    if (after.killed) {
        release(idx);
        return;
    }
    if (after.root.done())
        finish(idx);
}

void Scheduler::finish(std::uint32_t idx) {
    Run& r = runs_[idx];
    // Reported before the release, which destroys the promise that holds the exception.
    if (auto ex = r.root.promise().exception) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(ex);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::string hook = r.name.empty() ? std::string("sequence") : fmt::format("sequence \"{}\"", r.name);
        engine_.reportFault(r.owner, hook, what);
    }
    release(idx);
}

void Scheduler::release(std::uint32_t idx) {
    Run& r = runs_[idx];
    if (!r.inUse)
        return;
    auto& list = r.owner->sequences_;
    if (auto it = std::find(list.begin(), list.end(), idx); it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
    Sequence::Handle root = r.root;
    r.root = {};
    r.current = {};
    r.inUse = false;
    r.killed = false;
    r.owner = nullptr;
    // Outdates every id and queue entry of this run: after slot 3 at generation 0 is released, {3,
    // 0} fails `valid` even once the slot is in use again.
    ++r.generation;
    --live_;
    freeRuns_.push_back(idx);
    // Destroying the frame runs the destructors of the body's locals, which may touch
    // the engine; the record is already free by then.
    if (root)
        root.destroy();
}

void Scheduler::stop(SequenceId id) {
    if (!valid(id.index, id.generation))
        return;
    Run& r = runs_[id.index];
    if (r.running)
        r.killed = true;
    else
        release(id.index);
}

void Scheduler::stopAll(Behaviour& owner) {
    // Copy: releasing edits the owner's list.
    std::vector<std::uint32_t> ids = owner.sequences_;
    for (std::uint32_t idx : ids) {
        Run& r = runs_[idx];
        // Releasing one run executes destructors that may free or reuse another slot in the copied
        // list, so each is checked again.
        if (!r.inUse || r.owner != &owner)
            continue;
        if (r.running)
            r.killed = true;
        else
            release(idx);
    }
}

void Scheduler::invoke(Behaviour& owner, std::string_view method, double seconds) {
    // A negative delay counts as zero.
    invokes_.push_back({engine_.time().time + std::max(0.0, seconds), order_++, Ref<Behaviour>(owner), std::string(method)});
}

void Scheduler::cancelInvokes(const Behaviour& owner, std::string_view method) {
    Ref<Behaviour> key(const_cast<Behaviour*>(&owner));
    // An empty method name matches every pending call of the owner.
    std::erase_if(invokes_, [&](const Invoke& i) { return i.owner == key && (method.empty() || i.method == method); });
}

bool Scheduler::isInvoking(const Behaviour& owner, std::string_view method) const {
    Ref<Behaviour> key(const_cast<Behaviour*>(&owner));
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const Invoke& i) { return i.owner == key && (method.empty() || i.method == method); });
}

void Scheduler::destroyLater(GameObject& g, double seconds) {
    laterDestroys_.push_back({engine_.time().time + seconds, Ref<GameObject>(g)});
}

void Scheduler::runDue(const Time& time) {
    // Sequences waiting for this frame; those that wait again go to the next one.
    working_.clear();
    working_.swap(nextFrame_);
    for (const Due& d : working_)
        if (valid(d.run, d.generation) && !runs_[d.run].running)
            resume(d.run);

    auto drain = [&](Heap& heap, double now) {
        // The slack takes a deadline of 3.5 when `now` is 3.4999999995.
        while (!heap.empty() && heap.top().at <= now + kSlack) {
            // Copied before the pop, and popped before the resume, because the resumed body may
            // push onto this same heap.
            Due d = heap.top();
            heap.pop();
            if (valid(d.run, d.generation) && !runs_[d.run].running)
                resume(d.run);
        }
    };
    drain(scaled_, time.time);
    drain(real_, time.unscaledTime);

    if (!invokes_.empty()) {
        // Due calls are moved out first, so the methods they run can add or cancel calls without
        // disturbing this loop; a call they add waits for the next `runDue`.
        std::vector<Invoke> due;
        for (auto it = invokes_.begin(); it != invokes_.end();) {
            if (it->at <= time.time + kSlack) {
                due.push_back(std::move(*it));
                it = invokes_.erase(it);
            } else {
                ++it;
            }
        }
        std::sort(due.begin(), due.end(),
                  [](const Invoke& a, const Invoke& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
        for (auto& inv : due) {
            Behaviour* b = inv.owner.get();
            if (!b)
                continue;
            const TypeInfo* type = b->typeInfo();
            const MethodInfo* m = type ? type->findMethod(inv.method) : nullptr;
            if (!m || m->arg != ArgKind::None) {
                engine_.log().error(fmt::format("delayed call \"{}\" on {} ({}): no such method without arguments", inv.method,
                                                b->gameObject().path(), b->typeName()));
                continue;
            }
            engine_.guard(b, inv.method, [&] { m->call(*b, Arg{}); });
        }
    }

    if (!laterDestroys_.empty()) {
        for (auto it = laterDestroys_.begin(); it != laterDestroys_.end();) {
            if (it->at <= time.time + kSlack) {
                if (GameObject* g = it->object.get())
                    engine_.destroy(*g);
                it = laterDestroys_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace engine
