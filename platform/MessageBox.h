#pragma once

#include <functional>
#include <optional>
#include <string>

// The one way the core asks the user something or tells them something.
// Texts are bytes in the encoding of the overlay in use; the handler converts them at the edge.
// The desktop program installs a QMessageBox handler, the command-line companion one that prints
// to standard error, and tests a responder that records each box and answers it.
namespace platform {

enum class Icon { None, Information, Exclamation, Question, Stop };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct MessageRequest {
    std::string text;
    std::string caption;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    // The button that Enter presses; the first button when not set.
    std::optional<Answer> defaultButton;
    // A long text the box offers behind a button of its own (e.g. every line of a file that was
    // refused); empty for none.
    std::string details;
};

using MessageHandler = std::function<Answer(const MessageRequest&)>;

// Returns the handler that was installed before (empty when it was the default).
MessageHandler setMessageHandler(MessageHandler handler);
[[nodiscard]] bool hasMessageHandler();

Answer showMessage(const std::string& text, const std::string& caption, Icon icon,
                   Buttons buttons = Buttons::Ok, std::optional<Answer> defaultButton = std::nullopt);
Answer showMessage(const MessageRequest& request);

// The handler used when nothing else is installed: prints the box to standard error and answers
// with the first button.
Answer printMessageToStderr(const MessageRequest& request);

} // namespace platform
