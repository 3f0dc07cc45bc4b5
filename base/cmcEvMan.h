#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cmcTask;

// One event as delivered to a handler.
struct cmcEvent {
    enum Mode : uint8_t { Queued = 0, Sent = 1, Asked = 2 };

    uint8_t id = 0;
    uint8_t mode = Sent;
    int32_t value1 = 0;
    int32_t value2 = 0;
    std::vector<uint8_t> payload; // a text is stored with its terminating zero

    [[nodiscard]] std::string Text() const;
};

// One answer to an asked event. Answers of one question form a chain in calling order;
// answers to a question asked from within an answer hang under it.
struct cmcEvAns {
    int32_t value1 = 0;
    int32_t value2 = 0;
    std::vector<uint8_t> data;
    std::unique_ptr<cmcEvAns> next;
    cmcEvAns* previous = nullptr;
    cmcEvAns* question = nullptr;
    std::unique_ptr<cmcEvAns> sub;
};

using cmcEvHandler = void (*)(void* context, const cmcEvent& event);

// Broadcasts numbered events to registered handlers: sent (now), queued (next 10 ms pass of
// its own task; events queued during a pass wait for the next) or asked (now, collecting
// answers). Delivery is re-entrant; listeners removed during delivery are skipped at once and
// freed after the next queue pass. Every registered object unregisters in its destructor.
class cmcEvMan {
public:
    cmcEvMan();
    ~cmcEvMan();
    cmcEvMan(const cmcEvMan&) = delete;
    cmcEvMan& operator=(const cmcEvMan&) = delete;

    void Register(cmcEvHandler handler, void* context);
    void Unregister(cmcEvHandler handler, void* context);

    void Send(uint8_t id, int32_t value1 = 0, int32_t value2 = 0);
    void Send(uint8_t id, const std::string& text);
    void Send(uint8_t id, int32_t value1, int32_t value2, const std::string& text);

    void Queue(uint8_t id, int32_t value1 = 0, int32_t value2 = 0);
    void Queue(uint8_t id, int32_t value1, int32_t value2, const std::string& text);
    void Queue(uint8_t id, const uint8_t* data, size_t length);

    // The first answer, or null when nobody answered. Valid until the next question asked from
    // the same position.
    const cmcEvAns* Ask(uint8_t id, int32_t value1 = 0, int32_t value2 = 0);
    void Answer(int32_t value1, int32_t value2 = 0);
    void Answer(const uint8_t* data, size_t length);

    // One queue pass; normally run by the manager's own 10 ms task.
    void RunQueue();

    [[nodiscard]] size_t ListenerCount() const;
    [[nodiscard]] size_t QueuedCount() const { return queue_.size(); }

private:
    struct Listener {
        cmcEvHandler handler = nullptr;
        void* context = nullptr;
        bool removed = false;
    };
    struct Record {
        cmcEvent event;
        bool thisPass = false;
        bool done = false;
    };

    void deliver(const cmcEvent& event);
    void freeRemovedListeners();
    cmcEvAns* recordAnswer();

    std::vector<Listener> listeners_;
    std::vector<std::unique_ptr<Record>> queue_;
    cmcEvAns root_;
    cmcEvAns* current_ = &root_;
    int deliveryDepth_ = 0;
    cmcTask* task_ = nullptr;
};

// The event manager of the running program (or of a test that installs its own).
cmcEvMan& EvMan();
void SetEvMan(cmcEvMan* manager);
