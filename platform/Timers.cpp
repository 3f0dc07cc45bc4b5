/*
 * Provides two timer services behind timers(): Qt timers on the event loop, and a manual service
 * for tests that is driven by advance() and also moves a ManualClock. Manual timers enter the
 * service's list when created and null their slot when destroyed, so advance can run callbacks
 * that delete timers while it walks the list; the nulls are swept after each millisecond.
 * setTimers swaps the global service without taking ownership of it.
 */
#include "Timers.h"

#include "Clock.h"

#include <QTimer>

#include <algorithm>
#include <memory>

namespace platform {

namespace {
class QtTimer final : public Timer {
public:
    explicit QtTimer(std::function<void()> callback) : timer_(new QTimer), firing_(std::make_shared<bool>(false))
    {
        // Qt::PreciseTimer asks Qt to keep millisecond accuracy instead of coarser rounding.
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, [firing = firing_, callback = std::move(callback)] {
            *firing = true;
            callback();
            *firing = false;
        });
    }
    // The owner may be destroyed from inside the timeout; then the QTimer goes later, else at
    // once (a later that never comes, after the event loop has ended, would leak it).
    ~QtTimer() override
    {
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        if (*firing_)
            timer_->deleteLater();
        else
            delete timer_;
    }
    void start(int periodMs) override { timer_->start(periodMs); }
    void stop() override { timer_->stop(); }
    [[nodiscard]] bool isActive() const override { return timer_->isActive(); }

private:
    QTimer* timer_;
    std::shared_ptr<bool> firing_; // shared with the connection, which outlives this object
};
} // namespace

std::unique_ptr<Timer> QtTimerService::createTimer(std::function<void()> callback)
{
    return std::make_unique<QtTimer>(std::move(callback));
}

class ManualTimerService::ManualTimer final : public Timer {
public:
    ManualTimer(ManualTimerService* service, std::function<void()> callback)
        : service_(service), callback_(std::move(callback))
    {
        service_->timers_.push_back(this);
    }
    ~ManualTimer() override
    {
        if (service_) {
            auto& list = service_->timers_;
            // The slot is nulled rather than erased, so indexes in a running advance() stay valid.
            std::replace(list.begin(), list.end(), this, static_cast<ManualTimer*>(nullptr));
        }
    }
    void start(int periodMs) override
    {
        // Periods below 1 ms become 1, and restarting resets the count. For example, start(3)
        // followed by advance(3) fires once, on the third millisecond.
        period_ = std::max(periodMs, 1);
        elapsed_ = 0;
        active_ = true;
    }
    void stop() override { active_ = false; }
    [[nodiscard]] bool isActive() const override { return active_; }

    ManualTimerService* service_ = nullptr;
    std::function<void()> callback_;
    int period_ = 1;
    int elapsed_ = 0;
    bool active_ = false;
};

ManualTimerService::ManualTimerService(ManualClock& clock) : clock_(clock) {}

ManualTimerService::~ManualTimerService()
{
    // Timers that outlive the service are detached, so their destructors skip the list.
    for (ManualTimer* t : timers_)
        if (t)
            t->service_ = nullptr;
}

std::unique_ptr<Timer> ManualTimerService::createTimer(std::function<void()> callback)
{
    return std::make_unique<ManualTimer>(this, std::move(callback));
}

void ManualTimerService::advance(int ms)
{
    for (int step = 0; step < ms; ++step) {
        clock_.advance(1);
        // Timers created during this millisecond start counting from the next one.
        size_t count = timers_.size();
        for (size_t i = 0; i < count; ++i) {
            ManualTimer* t = timers_[i];
            // A timer stopped by an earlier callback in the same millisecond is skipped.
            if (!t || !t->active_)
                continue;
            if (++t->elapsed_ >= t->period_) {
                t->elapsed_ = 0;
                t->callback_(); // may delete t
            }
        }
        timers_.erase(std::remove(timers_.begin(), timers_.end(), nullptr), timers_.end());
    }
}

size_t ManualTimerService::activeCount() const
{
    // Counts only live, started timers; slots nulled by deletion are not counted.
    return size_t(std::count_if(timers_.begin(), timers_.end(), [](ManualTimer* t) { return t && t->active_; }));
}

namespace {
QtTimerService g_qtTimers;
TimerService* g_timers = &g_qtTimers;
} // namespace

TimerService& timers() { return *g_timers; }
// A null pointer restores the Qt service.
void setTimers(TimerService* service) { g_timers = service ? service : &g_qtTimers; }

} // namespace platform
