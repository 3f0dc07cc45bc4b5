/*
 * Tests cmcEvMan, which keeps listeners as pairs of a function and a context pointer. Send
 * delivers at once, and Queue holds events for a pass driven by the timer service. Ask gathers the
 * replies given through Answer into a linked list. The fixture installs a manual clock and timer
 * service before the manager exists and removes them only after it is destroyed.
 */
#include "platform/Clock.h"
#include "platform/Timers.h"
#include "base/cmcEvMan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
// A listener that runs a test-provided function; registered by address.
struct Probe {
    std::function<void(const cmcEvent&)> onEvent;
    std::vector<int> seen;
    // Static adapter registered with the manager. The context pointer is the Probe itself, so each
    // registration's events land in that Probe's seen list.
    static void Handle(void* context, const cmcEvent& e)
    {
        auto* p = static_cast<Probe*>(context);
        p->seen.push_back(e.id);
        if (p->onEvent)
            p->onEvent(e);
    }
};

class EventTest : public ::testing::Test {
protected:
    EventTest() : timers_(clock_)
    {
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
        manager_ = std::make_unique<cmcEvMan>();
    }
    ~EventTest() override
    {
        manager_.reset();
        // The manager's queue task, once released, goes only on a tick, so one is given before the
        // timer service is removed.
        timers_.advance(2); // let the released queue task go
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
    }
    platform::ManualClock clock_;
    platform::ManualTimerService timers_;
    std::unique_ptr<cmcEvMan> manager_;
};
} // namespace

TEST_F(EventTest, SendReachesListenersInOrderWithValuesAndText)
{
    Probe a, b;
    std::string text;
    b.onEvent = [&](const cmcEvent& e) {
        EXPECT_EQ(e.mode, cmcEvent::Sent);
        EXPECT_EQ(e.value1, 7);
        EXPECT_EQ(e.value2, -2);
        text = e.Text();
    };
    manager_->Register(&Probe::Handle, &a);
    manager_->Register(&Probe::Handle, &b);
    // After the repeat, a sits behind b, and Send reaches b first.
    manager_->Register(&Probe::Handle, &a); // the same pair again moves it, keeping one
    EXPECT_EQ(manager_->ListenerCount(), 2u);
    std::vector<Probe*> order;
    a.onEvent = [&](const cmcEvent&) { order.push_back(&a); };
    auto keepB = b.onEvent;
    b.onEvent = [&](const cmcEvent& e) { order.push_back(&b); keepB(e); };
    manager_->Send(43, 7, -2, "Bank A");
    EXPECT_EQ(text, "Bank A");
    EXPECT_EQ(order, (std::vector<Probe*>{&b, &a}));
    EXPECT_EQ(a.seen.size(), 1u) << "one live registration";
}

TEST_F(EventTest, QueuedDuringAPassWaitsForTheNextPass)
{
    Probe p;
    p.onEvent = [&](const cmcEvent& e) {
        if (e.id == 13)
            manager_->Queue(23);
    };
    manager_->Register(&Probe::Handle, &p);
    manager_->Queue(13);
    EXPECT_TRUE(p.seen.empty()) << "queued events are not delivered at once";
    // Ten milliseconds run one queue pass, delivering 13. Event 23, queued during that pass, waits
    // for the next one.
    timers_.advance(10);
    EXPECT_EQ(p.seen, (std::vector<int>{13}));
    timers_.advance(10);
    EXPECT_EQ(p.seen, (std::vector<int>{13, 23}));
}

TEST_F(EventTest, UnregisteredDuringSendIsSkippedAndNewListenersAreReached)
{
    Probe first, second, late;
    first.onEvent = [&](const cmcEvent&) {
        manager_->Unregister(&Probe::Handle, &second);
        manager_->Register(&Probe::Handle, &late);
    };
    manager_->Register(&Probe::Handle, &first);
    manager_->Register(&Probe::Handle, &second);
    manager_->Send(1);
    // Unregistering during a Send pass stops delivery to that listener within the same pass. A
    // listener added during the pass is still reached in it.
    EXPECT_TRUE(second.seen.empty());
    EXPECT_EQ(late.seen.size(), 1u);
    timers_.advance(10); // the queue pass frees removed listeners
    // The count left is first and late, once the queue pass has freed second.
    EXPECT_EQ(manager_->ListenerCount(), 2u);
}

TEST_F(EventTest, AskCollectsAnswersInOrderAndNestedQuestionsStaySeparate)
{
    Probe quiet;
    manager_->Register(&Probe::Handle, &quiet);
    // Ask returns nullptr when no listener answers.
    EXPECT_EQ(manager_->Ask(12), nullptr) << "nobody answered";

    Probe one, two;
    const cmcEvAns* inner = nullptr;
    int innerValue = 0;
    one.onEvent = [&](const cmcEvent& e) {
        if (e.id == 12) {
            // A question asked inside a handler gets its own answer list, so 25's answer 99 never
            // mixes with the answers to 12.
            inner = manager_->Ask(25);
            innerValue = inner ? inner->value1 : -1;
            manager_->Answer(1, 10);
        } else if (e.id == 25) {
            manager_->Answer(99);
        }
    };
    two.onEvent = [&](const cmcEvent& e) {
        if (e.id == 12) {
            const uint8_t text[] = {'h', 'i', 0};
            manager_->Answer(text, 3);
        }
    };
    manager_->Register(&Probe::Handle, &one);
    manager_->Register(&Probe::Handle, &two);
    // Answers follow listener order: one's values 1 and 10, then two's three bytes, with a null
    // next ending the list.
    const cmcEvAns* first = manager_->Ask(12, 5, 6);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(innerValue, 99);
    EXPECT_EQ(first->value1, 1);
    EXPECT_EQ(first->value2, 10);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->next->data.data())), "hi");
    EXPECT_EQ(first->next->next, nullptr);
}
