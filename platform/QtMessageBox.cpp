/*
 * Installs a message handler that builds a modal QMessageBox for each request. The handler
 * converts caption, text and details from overlay bytes and maps the icon, button set and default
 * button onto Qt's standard ones. After the box closes, answerFor turns the pressed standard
 * button back into an Answer, choosing one by button set when the box was dismissed without a
 * button.
 */
#include "QtMessageBox.h"

#include "TextCodec.h"

#include <QMessageBox>

namespace platform {

namespace {

// The answer for the standard button that closed a box; a box closed without one (its window's
// close box) answers as its safe way out would.
Answer answerFor(QMessageBox::StandardButton pressed, Buttons buttons)
{
    switch (pressed) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: break;
    }
    // Reached when no standard button was clicked, so standardButton() gave something other than
    // the four above. YesNo then answers No, OkCancel and YesNoCancel answer Cancel, and a lone Ok
    // answers Ok.
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

} // namespace

void installQtMessageBoxes(std::function<QWidget*()> owner)
{
    setMessageHandler([owner](const MessageRequest& request) {
        // The owner function is called for every box, so the box sits over whichever window it
        // returns at that moment; with no function the box has no parent.
        QMessageBox box(owner ? owner() : nullptr);
        box.setWindowTitle(toQString(request.caption));
        box.setText(toQString(request.text));
        if (!request.details.empty())
            box.setDetailedText(toQString(request.details));
        switch (request.icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
        }
        switch (request.buttons) {
        case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        if (request.defaultButton) {
            switch (*request.defaultButton) {
            case Answer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
            case Answer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
            case Answer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
            case Answer::No: box.setDefaultButton(QMessageBox::No); break;
            }
        }
        box.exec();
        return answerFor(box.standardButton(box.clickedButton()), request.buttons);
    });
}

} // namespace platform
