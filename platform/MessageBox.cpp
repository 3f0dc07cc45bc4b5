/*
 * Keeps one replaceable message handler for the whole process in a function-local static.
 * showMessage sends each request to it, or, when none is set, prints the text to standard error
 * and returns an affirmative answer.
 */
#include "MessageBox.h"

#include "TextCodec.h"

#include <cstdio>

namespace platform {

namespace {
MessageHandler& currentHandler()
{
    static MessageHandler handler;
    return handler;
}
} // namespace

bool hasMessageHandler() { return bool(currentHandler()); }

MessageHandler setMessageHandler(MessageHandler handler)
{
    // Returns the previous handler, so a caller can put it back afterwards.
    MessageHandler old = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return old;
}

Answer showMessage(const std::string& text, const std::string& caption, Icon icon, Buttons buttons,
                   std::optional<Answer> defaultButton)
{
    return showMessage(MessageRequest{text, caption, icon, buttons, defaultButton, {}});
}

Answer showMessage(const MessageRequest& request)
{
    return currentHandler() ? currentHandler()(request) : printMessageToStderr(request);
}

Answer printMessageToStderr(const MessageRequest& request)
{
    std::string body = toUtf8(request.text);
    std::fprintf(stderr, "%s\n", body.c_str());
    if (!request.details.empty())
        std::fprintf(stderr, "%s\n", toUtf8(request.details).c_str());
    std::fflush(stderr);
    // Without a handler the answer is Ok or Yes, whatever defaultButton says.
    switch (request.buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    }
    // Reached only by a Buttons value outside the listed cases.
    return Answer::Ok;
}

} // namespace platform
