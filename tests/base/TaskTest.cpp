/*
 * Tests cmcTask, which calls a handler on ticks of the installed timer service, and cmcTick, a
 * countdown read from the installed clock. The fixture installs a manual clock starting at 1000
 * and a manual timer service before each test and removes them afterwards. That way advancing time
 * by hand decides exactly when handlers run.
 */
#include "platform/Clock.h"
#include "platform/Timers.h"
#include "base/cmcTask.h"

#include <gtest/gtest.h>

namespace {
class ManualTime : public ::testing::Test {
protected:
    ManualTime() : timers_(clock_)
    {
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
    }
    ~ManualTime() override
    {
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
    }
    platform::ManualClock clock_{1000};
    platform::ManualTimerService timers_;
};
} // namespace

using TaskTest = ManualTime;
using TickTest = ManualTime;

TEST_F(TaskTest, PeriodZeroTicksEveryMillisecondAndNegativeStops)
{
    cmcTask task;
    int calls = 0;
    task.SetHandler([&](cmcTask*) { ++calls; });
    task.Start(0);
    timers_.advance(5);
    EXPECT_EQ(calls, 5);
    // A negative period stops the task. After Start(10), 25 ms give two more calls, so 5 + 2 = 7.
    task.Start(-1);
    timers_.advance(5);
    EXPECT_EQ(calls, 5);
    task.Start(10);
    timers_.advance(25);
    EXPECT_EQ(calls, 7);
}

TEST_F(TaskTest, HandlerIsNotReenteredAndClearStops)
{
    cmcTask task;
    int calls = 0;
    task.SetHandler([&](cmcTask*) {
        ++calls;
        // Ticks that fall due while the handler is running are dropped, not delivered afterwards.
        timers_.advance(3); // nested ticks while the handler runs are skipped
    });
    task.Start(1);
    timers_.advance(1);
    EXPECT_EQ(calls, 1);
    task.Clear();
    timers_.advance(10);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(task.IsStopped());
}

TEST_F(TaskTest, ReleasedFromItsOwnHandlerFinishesAndGoesOnTheNextTick)
{
    auto* task = new cmcTask;
    int calls = 0;
    bool finished = false;
    task->SetHandler([&](cmcTask* self) {
        ++calls;
        self->Clear();
        self->Release();
        finished = true;
    });
    task->Start(5);
    timers_.advance(5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(finished);
    // Deletion waits: after the handler returns, one timer is still active until the next 1 ms
    // tick removes it.
    EXPECT_EQ(timers_.activeCount(), 1u);
    timers_.advance(1);
    EXPECT_EQ(timers_.activeCount(), 0u) << "the task deleted itself";
}

TEST_F(TaskTest, ReleasedOutsideItsHandlerGoesAtOnceEvenWithoutAnotherTick)
{
    auto* task = new cmcTask;
    task->SetHandler([](cmcTask*) {});
    task->Start(10);
    task->Release(); // as an owner destroyed after the event loop has ended
    EXPECT_EQ(timers_.activeCount(), 0u) << "nothing is left for a tick that never comes";
}

TEST_F(TickTest, CountsDownAndStaysAtZero)
{
    cmcTick tick;
    EXPECT_EQ(tick.Remaining(), 0u) << "a countdown never started reports 0";
    tick.Start(250);
    clock_.advance(100);
    EXPECT_EQ(tick.Remaining(), 150u);
    clock_.advance(150);
    EXPECT_EQ(tick.Remaining(), 0u);
    EXPECT_FALSE(tick.IsRunning());
    // Even 2^31 ms past the end, the countdown still reads 0 rather than wrapping back.
    clock_.advance(1u << 31);
    EXPECT_EQ(tick.Remaining(), 0u);
}

TEST_F(TickTest, SurvivesTheWrapOfTheTickCount)
{
    // The tick count starts 256 ms before the 32-bit wrap. 256 + 400 = 656 ms later, 1000 − 656 =
    // 344 remain.
    clock_.set(0xFFFFFF00u);
    cmcTick tick;
    tick.Start(1000);
    clock_.advance(0x100 + 400); // now past the wrap
    EXPECT_EQ(tick.Remaining(), 344u);
    clock_.advance(344);
    EXPECT_EQ(tick.Remaining(), 0u);
}
