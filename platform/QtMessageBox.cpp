#include "QtMessageBox.h"

#include "TextCodec.h"

#include <QMessageBox>

namespace platform {

void installQtMessageBoxes(std::function<QWidget*()> owner)
{
    setMessageHandler([owner](const MessageRequest& request) {
        QMessageBox box(owner ? owner() : nullptr);
        box.setWindowTitle(toQString(request.caption));
        box.setText(toQString(request.text));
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
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Cancel: return Answer::Cancel;
        default: return request.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
        }
    });
}

} // namespace platform
