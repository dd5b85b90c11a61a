#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/sequence.h"

namespace engine {

class Behaviour;
class Engine;
class GameObject;
struct Time;

// Steps timed sequences and delayed calls. Sleeping sequences sit in deadline heaps,
// so a frame costs nothing for those that are not due.
class Scheduler {
public:
    explicit Scheduler(Engine& engine) : engine_(engine) {}
    ~Scheduler();

    SequenceId start(Behaviour& owner, Sequence seq, std::string_view name);
    void stop(SequenceId id);
    void stopAll(Behaviour& owner);
    // Called from a sequence's wait.
    void suspend(std::uint32_t run, WaitKind kind, double seconds);
    // Called when a sequence awaits another, or an awaited one hands back to its parent.
    void setCurrent(std::uint32_t run, std::coroutine_handle<> h) {
        if (run < runs_.size())
            runs_[run].current = h;
    }

    void invoke(Behaviour& owner, std::string_view method, double seconds);
    void cancelInvokes(const Behaviour& owner, std::string_view method = {});
    bool isInvoking(const Behaviour& owner, std::string_view method) const;
    void destroyLater(GameObject& g, double seconds);

    // Step 4 of the frame: due sequences (next frame, scaled, real), then delayed calls.
    void runDue(const Time& time);

    std::size_t liveSequences() const { return live_; }
    // Called by the engine's trace hook when a sequence starts.
    std::function<void(const Behaviour&, std::string_view)> onSequenceStart;

private:
    struct Run {
        Behaviour* owner = nullptr;
        Sequence::Handle root;
        std::coroutine_handle<> current;
        std::uint32_t generation = 0;
        bool inUse = false;
        bool running = false;
        bool killed = false;
        std::string name;
    };
    struct Due {
        double at;
        std::uint64_t order;
        std::uint32_t run;
        std::uint32_t generation;
        bool operator>(const Due& o) const { return at != o.at ? at > o.at : order > o.order; }
    };
    using Heap = std::priority_queue<Due, std::vector<Due>, std::greater<Due>>;
    struct Invoke {
        double at;
        std::uint64_t order;
        Ref<Behaviour> owner;
        std::string method;
    };
    struct LaterDestroy {
        double at;
        Ref<GameObject> object;
    };

    void resume(std::uint32_t run);
    void release(std::uint32_t run);
    void finish(std::uint32_t run);
    bool valid(std::uint32_t run, std::uint32_t generation) const {
        return run < runs_.size() && runs_[run].inUse && runs_[run].generation == generation;
    }

    Engine& engine_;
    std::vector<Run> runs_;
    std::vector<std::uint32_t> freeRuns_;
    std::vector<Due> nextFrame_;
    std::vector<Due> working_;
    Heap scaled_;
    Heap real_;
    std::uint64_t order_ = 0;
    std::size_t live_ = 0;
    double scaledNow_ = 0;
    double realNow_ = 0;
    std::vector<Invoke> invokes_;
    std::vector<LaterDestroy> laterDestroys_;

    friend struct SchedulerAccess;
};

}  // namespace engine
