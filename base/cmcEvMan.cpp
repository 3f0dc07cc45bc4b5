/*
 * Implements the event manager. Send and Ask deliver at once through deliver, while Queue stores
 * records that RunQueue, driven by the manager's own task, delivers later. Listeners live in a
 * vector that delivery walks by index, so handlers may register or unregister mid-delivery;
 * unregistered entries are only flagged, and are erased after a queue pass that runs outside any
 * delivery. Answers go into the record current_ points at, which is the empty tail of the chain
 * opened by the innermost Ask; with no Ask open, current_ is root_ and answers are dropped.
 */
#include "base/cmcEvMan.h"

#include "base/cmcTask.h"

#include <algorithm>

std::string cmcEvent::Text() const
{
    if (payload.empty())
        return {};
    // The text ends at the first zero byte, or at the end of a payload that has none.
    auto end = std::find(payload.begin(), payload.end(), uint8_t(0));
    return std::string(payload.begin(), end);
}

namespace {
std::vector<uint8_t> textPayload(const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}
} // namespace

cmcEvMan::cmcEvMan() : task_(new cmcTask)
{
    task_->SetHandler([this](cmcTask*) { RunQueue(); });
    task_->Start(10);
}

cmcEvMan::~cmcEvMan()
{
    // Clearing first means no later tick can run RunQueue on the destroyed manager. Release defers
    // deletion when this destructor runs inside that very handler.
    task_->Clear();
    task_->Release();
    queue_.clear();
    listeners_.clear();
}

void cmcEvMan::Register(cmcEvHandler handler, void* context)
{
    if (!handler)
        return;
    // Registering a pair already present flags the old entry and appends a fresh one. The pair is
    // then delivered once, at the end of the order.
    Unregister(handler, context);
    listeners_.push_back(Listener{handler, context, false});
}

void cmcEvMan::Unregister(cmcEvHandler handler, void* context)
{
    for (Listener& l : listeners_)
        if (l.handler == handler && l.context == context)
            l.removed = true;
}

size_t cmcEvMan::ListenerCount() const
{
    return size_t(std::count_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return !l.removed; }));
}

void cmcEvMan::deliver(const cmcEvent& event)
{
    ++deliveryDepth_;
    // Listeners registered during delivery are appended and reached in the same delivery.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        // Copied, because a handler that registers may reallocate the vector.
        Listener l = listeners_[i];
        if (!l.removed)
            l.handler(l.context, event);
    }
    --deliveryDepth_;
}

void cmcEvMan::Send(uint8_t id, int32_t value1, int32_t value2)
{
    cmcEvent e{id, cmcEvent::Sent, value1, value2, {}};
    deliver(e);
}

void cmcEvMan::Send(uint8_t id, const std::string& text) { Send(id, 0, 0, text); }

void cmcEvMan::Send(uint8_t id, int32_t value1, int32_t value2, const std::string& text)
{
    cmcEvent e{id, cmcEvent::Sent, value1, value2, textPayload(text)};
    deliver(e);
}

void cmcEvMan::Queue(uint8_t id, int32_t value1, int32_t value2)
{
    auto r = std::make_unique<Record>();
    r->event = cmcEvent{id, cmcEvent::Queued, value1, value2, {}};
    queue_.push_back(std::move(r));
}

void cmcEvMan::Queue(uint8_t id, int32_t value1, int32_t value2, const std::string& text)
{
    auto r = std::make_unique<Record>();
    r->event = cmcEvent{id, cmcEvent::Queued, value1, value2, textPayload(text)};
    queue_.push_back(std::move(r));
}

void cmcEvMan::Queue(uint8_t id, const uint8_t* data, size_t length)
{
    auto r = std::make_unique<Record>();
    r->event = cmcEvent{id, cmcEvent::Queued, 0, 0, std::vector<uint8_t>(data, data + length)};
    queue_.push_back(std::move(r));
}

void cmcEvMan::RunQueue()
{
    for (auto& r : queue_)
        r->thisPass = true;
    // Handlers may queue more records (appended, not of this pass) while we walk.
    for (size_t i = 0; i < queue_.size(); ++i) {
        Record* r = queue_[i].get();
        if (!r->thisPass || r->done)
            continue;
        cmcEvent copy = r->event;
        deliver(copy);
        queue_[i]->done = true;
    }
    // Records are erased only after the walk, so indexes stay valid while handlers append.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [](const auto& r) { return r->done; }),
                 queue_.end());
    freeRemovedListeners();
}

void cmcEvMan::freeRemovedListeners()
{
    if (deliveryDepth_ > 0)
        return;
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return l.removed; }),
                     listeners_.end());
}

const cmcEvAns* cmcEvMan::Ask(uint8_t id, int32_t value1, int32_t value2)
{
    // Example: with no question open, position is root_. Each Answer fills the tail and hangs a
    // new empty record after it, so two answers leave root_.sub -> A1 -> A2 -> empty.
    cmcEvAns* position = current_;
    position->sub = std::make_unique<cmcEvAns>();
    position->sub->question = position;
    current_ = position->sub.get();

    cmcEvent e{id, cmcEvent::Asked, value1, value2, {}};
    deliver(e);

    // current_ is the empty record at the end of the chain: drop it.
    cmcEvAns* empty = current_;
    current_ = position;
    // An empty tail with no previous record means nobody answered. The whole sub chain goes, and
    // null is returned.
    if (empty->previous)
        empty->previous->next.reset();
    else
        position->sub.reset();
    return position->sub.get();
}

cmcEvAns* cmcEvMan::recordAnswer()
{
    cmcEvAns* filled = current_;
    if (filled == &root_)
        return nullptr; // nobody asked
    // The new empty tail is linked before the filled record is returned, so the caller writes into
    // a record that is no longer current.
    filled->next = std::make_unique<cmcEvAns>();
    filled->next->previous = filled;
    filled->next->question = filled->question;
    current_ = filled->next.get();
    return filled;
}

void cmcEvMan::Answer(int32_t value1, int32_t value2)
{
    if (cmcEvAns* a = recordAnswer()) {
        a->value1 = value1;
        a->value2 = value2;
    }
}

void cmcEvMan::Answer(const uint8_t* data, size_t length)
{
    if (cmcEvAns* a = recordAnswer())
        a->data.assign(data, data + length);
}

namespace {
cmcEvMan* g_evman = nullptr;
}

cmcEvMan& EvMan() { return *g_evman; }
void SetEvMan(cmcEvMan* manager) { g_evman = manager; }
