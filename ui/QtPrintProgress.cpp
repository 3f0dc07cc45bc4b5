/*
 * Builds the printing progress dialog. It sizes every part from the label's preferred size, places
 * the dialog over its owner within the screen's work area, and routes the button, Escape and close
 * to one cancel callback.
 */
#include "ui/QtPrintProgress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

QtPrintProgress::QtPrintProgress(QWidget* owner, const QString& caption, const QString& label, const QString& button,
                                 std::function<void()> onCancel)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), label_(new QLabel(this)),
      button_(new QPushButton(button, this)), onCancel_(std::move(onCancel))
{
    setWindowTitle(caption);
    setWindowModality(Qt::WindowModal);
    label_->setTextFormat(Qt::PlainText); // an "&" stays a letter
    label_->setText(label);
    button_->setDefault(true);
    connect(button_, &QPushButton::clicked, this, [this] {
        if (onCancel_)
            onCancel_();
    });

    const QSize text = label_->sizeHint();
    const int buttonHeight = button_->sizeHint().height();
    // Example: a 200x20 label and a 30-pixel button give a 240-wide button in a 400x150 window.
    // The label sits at y 40, and the button at y 150 - 45 = 105.
    const int buttonWidth = text.width() * 6 / 5;
    const int width = 2 * text.width();
    const int height = 3 * (text.height() + buttonHeight);
    label_->setGeometry((width - text.width()) / 2, 2 * text.height(), text.width(), text.height());
    button_->setGeometry((width - buttonWidth) / 2, height - buttonHeight * 3 / 2, buttonWidth, buttonHeight);
    setFixedSize(width, height);

    QRect frame(QPoint(), size());
    // The dialog is centred on the owner's top-level window. Without an owner, the frame stays at
    // the origin until it is clamped.
    if (owner)
        frame.moveCenter(owner->window()->frameGeometry().center());
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect work = screen->availableGeometry();
        // Right and bottom are pulled inside the work area first; left and top then win when the
        // dialog is larger than the area.
        frame.moveLeft(std::max(work.left(), std::min(frame.left(), work.right() + 1 - frame.width())));
        frame.moveTop(std::max(work.top(), std::min(frame.top(), work.bottom() + 1 - frame.height())));
    }
    move(frame.topLeft());
}

void QtPrintProgress::reject()
{
    // The base reject is not called, so nothing here hides the dialog; closing is left to whatever
    // onCancel_ does.
    if (onCancel_)
        onCancel_();
}
