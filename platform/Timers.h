#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class ManualClock;

// A periodic timer: fires its callback every period until stopped.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start(int periodMs) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
};

class TimerService {
public:
    virtual ~TimerService() = default;
    virtual std::unique_ptr<Timer> createTimer(std::function<void()> callback) = 0;
};

// Timers on the Qt event loop of the calling thread.
class QtTimerService final : public TimerService {
public:
    std::unique_ptr<Timer> createTimer(std::function<void()> callback) override;
};

// For tests: timers fire only from advance(), one millisecond at a time, in creation order,
// with the manual clock moved along.
class ManualTimerService final : public TimerService {
public:
    explicit ManualTimerService(ManualClock& clock);
    ~ManualTimerService() override;
    std::unique_ptr<Timer> createTimer(std::function<void()> callback) override;
    void advance(int ms);
    [[nodiscard]] size_t activeCount() const;

private:
    class ManualTimer;
    friend class ManualTimer;
    ManualClock& clock_;
    std::vector<ManualTimer*> timers_;
};

TimerService& timers();
void setTimers(TimerService* service);

} // namespace platform
