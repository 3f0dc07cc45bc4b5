#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Timer;
}

// A periodic task on the event loop. The handler is not re-entered while it runs. An owner
// that may be inside the handler clears and releases the task instead of deleting it: a task
// released from inside its handler deletes itself on its next tick, 1 ms later; one released
// elsewhere goes at once.
class cmcTask {
public:
    using Handler = std::function<void(cmcTask*)>;

    cmcTask();
    ~cmcTask();
    cmcTask(const cmcTask&) = delete;
    cmcTask& operator=(const cmcTask&) = delete;

    void SetHandler(Handler handler) { handler_ = std::move(handler); }
    // Negative stops; 0 counts as 1 ms.
    void Start(int periodMs);
    void Stop() { Start(-1); }
    // Removes the handler and stops.
    void Clear();
    // Gives the task up (it is deleted at once, or on its next tick when its handler runs).
    // Only for heap-allocated tasks.
    void Release();

    [[nodiscard]] bool IsRunning() const { return running_; }
    [[nodiscard]] bool IsStopped() const { return stopped_; }
    [[nodiscard]] int Period() const { return period_; }

private:
    void tick();

    std::unique_ptr<platform::Timer> timer_;
    Handler handler_;
    int period_ = -1;
    bool running_ = false;
    bool deleteRequested_ = false;
    bool stopped_ = true;
};

// A polled countdown on the millisecond tick count; survives the 32-bit wrap.
class cmcTick {
public:
    void Start(uint32_t periodMs);
    // Milliseconds left; 0 once run out (the first call that finds it run out stops it).
    uint32_t Remaining();
    [[nodiscard]] bool IsRunning() const { return running_; }

private:
    uint32_t period_ = 0;
    uint32_t start_ = 0;
    bool running_ = false;
};
