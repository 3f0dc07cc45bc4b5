/*
 * Asks for a COM port number in a small fixed-size dialog. Ask runs the dialog modally and returns
 * the port only when it was accepted. accept checks the entry with comport::FromDialogEntry and
 * comport::InRange and stores it in port_ before letting QDialog close. An out-of-range entry
 * therefore keeps the dialog open, and Port() stays empty after Cancel.
 */
#include "app/ComPortDialog.h"

#include "clone/ComPortEntry.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ComPortDialog::ComPortDialog(int current, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(platform::toQString(GText("GI_AppInd_Opt_ComSel_Caption", 0)));
    auto* label = new QLabel(platform::toQString(GTextBlock("GI_AppInd_Opt_ComSel_Notice")), this);

    edit_ = new QLineEdit(this);
    // The field takes at most four characters, and its width is measured from a sample text in the
    // dialog's font.
    edit_->setMaxLength(4);
    QFontMetrics metrics(font());
    edit_->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("255WWWW")));
    // An out-of-range current value leaves the field empty instead of showing it.
    if (comport::InRange(current))
        edit_->setText(QString::number(current));

    QString sizeText = platform::toQString(GText("GI_AppInd_Opt_ComSel_SizeOfButtons", 0));
    // Both buttons share one size: the width of a sizing text from the text table and twice the
    // font's line height.
    QSize buttonSize(metrics.horizontalAdvance(sizeText), 2 * metrics.height());
    ok_ = new QPushButton(platform::toQString(GText("GI_AppInd_Opt_ComSel_Buttons", 0)), this);
    cancel_ = new QPushButton(platform::toQString(GText("GI_AppInd_Opt_ComSel_Buttons", 1)), this);
    for (QPushButton* button : {ok_, cancel_})
        button->setFixedSize(buttonSize);
    // Enter in the field triggers OK, which runs the checking accept below.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &ComPortDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &ComPortDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edit_->setFocus();
}

void ComPortDialog::accept()
{
    int port = comport::FromDialogEntry(edit_->text().toStdString());
    if (!comport::InRange(port)) {
        platform::showMessage(GTextBlock("GI_AppInd_Opt_ComSel_OutofRange"), GText("GI_Sys_AppTitle", 0),
                              platform::Icon::Stop);
        edit_->setFocus();
        // Selecting the text lets the user's next typing replace the rejected entry.
        edit_->selectAll();
        return;
    }
    port_ = port;
    QDialog::accept();
}

std::optional<int> ComPortDialog::Ask(int current, QWidget* parent)
{
    ComPortDialog dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepted can only follow the store in accept, so port_ holds a value here.
    return dialog.Port();
}
