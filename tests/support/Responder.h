#pragma once

#include "platform/MessageBox.h"

#include <deque>
#include <vector>

namespace testsupport {

// Installs itself as the message-box handler while it lives: records every box and answers
// with the queued answers in order (then with the first button).
class Responder {
public:
    Responder();
    ~Responder();

    void Queue(platform::Answer answer) { answers_.push_back(answer); }
    [[nodiscard]] const std::vector<platform::MessageRequest>& Boxes() const { return boxes_; }

private:
    std::vector<platform::MessageRequest> boxes_;
    std::deque<platform::Answer> answers_;
    platform::MessageHandler previous_;
};

} // namespace testsupport
