/*
 * Installs a handler that records every message box and answers it from a queue. The constructor
 * keeps the handler it replaced and the destructor puts it back, so nested Responders unwind in
 * reverse order.
 */
#include "tests/support/Responder.h"

namespace testsupport {

Responder::Responder()
{
    previous_ = platform::setMessageHandler([this](const platform::MessageRequest& request) {
        boxes_.push_back(request);
        if (!answers_.empty()) {
            platform::Answer a = answers_.front();
            answers_.pop_front();
            return a;
        }
        // When the queue is empty, a Yes/No or Yes/No/Cancel box gets Yes and any other box gets
        // Ok.
        return request.buttons == platform::Buttons::YesNo || request.buttons == platform::Buttons::YesNoCancel
                   ? platform::Answer::Yes
                   : platform::Answer::Ok;
    });
}

Responder::~Responder() { platform::setMessageHandler(std::move(previous_)); }

} // namespace testsupport
