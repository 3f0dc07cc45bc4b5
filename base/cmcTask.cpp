#include "base/cmcTask.h"

#include "platform/Clock.h"
#include "platform/Timers.h"

cmcTask::cmcTask() : timer_(platform::timers().createTimer([this] { tick(); })) {}

cmcTask::~cmcTask() = default;

void cmcTask::Start(int periodMs)
{
    period_ = periodMs;
    if (periodMs < 0) {
        timer_->stop();
        stopped_ = true;
        return;
    }
    timer_->start(periodMs == 0 ? 1 : periodMs);
    stopped_ = false;
}

void cmcTask::Clear()
{
    handler_ = nullptr;
    Stop();
}

void cmcTask::Release()
{
    // Outside its handler nothing can still need the task; waiting for a tick would leak it
    // when no tick comes any more (an owner destroyed after the event loop has ended).
    if (!running_) {
        delete this;
        return;
    }
    deleteRequested_ = true;
    timer_->start(1);
    stopped_ = false;
}

void cmcTask::tick()
{
    if (deleteRequested_) {
        if (!running_)
            delete this;
        return;
    }
    if (running_ || !handler_)
        return;
    running_ = true;
    Handler handler = handler_; // the handler may clear itself
    handler(this);
    running_ = false;
}

void cmcTick::Start(uint32_t periodMs)
{
    period_ = periodMs;
    start_ = platform::clock().tickMs();
    running_ = true;
}

uint32_t cmcTick::Remaining()
{
    if (!running_)
        return 0;
    uint32_t elapsed = platform::clock().tickMs() - start_; // modulo 2^32
    if (elapsed < period_)
        return period_ - elapsed;
    running_ = false;
    return 0;
}
