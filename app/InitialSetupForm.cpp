/*
 * Runs the first-start setup dialog: a fixed layout of greeting text, picture and COM port field,
 * centred on the screen. The form listens on the event manager from construction until finishSetup
 * or destruction, whichever comes first. OK stores the port in Environ and sends kEvCloneInfo.
 * handle then disables the form while a clone runs and re-enables it when one ends with value1 at
 * 0; on kEvSetupInformation it records whether setup is still needed and accepts. Every way out
 * goes through done, which calls finishSetup to send the show-main-form and toolbar-refresh events
 * and to emit setupClosed, once.
 */
#include "app/InitialSetupForm.h"

#include "app/Icons.h"
#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "clone/ComPortEntry.h"
#include "clone/indCloneMan.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr uint8_t kEvToolBarRefresh = 2;
constexpr uint8_t kEvCloneInfo = 28;
constexpr uint8_t kEvShowMainForm = 29;
constexpr uint8_t kEvSetupInformation = 33;
constexpr uint8_t kEvNewForDestination = 31;

QString text(const char* key, int line = 0) { return platform::toQString(GText(key, line)); }
} // namespace

InitialSetupForm::InitialSetupForm(QWidget* mainForm, const indCloneMan& clone)
    : QDialog(mainForm, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      clone_(clone)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("GI_App_InitialSetup_Form_Caption"));
    // Arial at 12 pixels, matching the fixed pixel geometry below.
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(12);
    setFont(arial);

    auto* panel1 = new QFrame(this);
    panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel1->setLineWidth(2);
    panel1->setGeometry(8, 8, 553, 265);

    auto* panel2 = new QFrame(panel1);
    panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel2->setLineWidth(1);
    panel2->setGeometry(16, 16, 433, 233);
    memo_ = new QPlainTextEdit(panel2);
    memo_->setReadOnly(true);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setGeometry(8, 8, 417, 217);
    memo_->setPlainText(platform::toQString(GTextBlock("GI_App_InitialSetup_Memo_Caption")));

    auto* panel3 = new QFrame(panel1);
    panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel3->setLineWidth(1);
    picture_ = new QLabel(panel3);
    picture_->setPixmap(icons::setupPicture());
    picture_->setGeometry(1, 1, 77, 43);
    // Two pixels wider and taller than the picture, leaving room for the one-pixel frame on each
    // side.
    panel3->setGeometry(463, 16, 77 + 2, 43 + 2);

    label_ = new QLabel(text("GI_App_InitialSetup_ComPort_Caption"), panel1);
    label_->move(464, 192);
    label_->adjustSize();
    edit_ = new QLineEdit(panel1);
    edit_->setGeometry(466, 209, 63, 23);
    edit_->setMaxLength(4);
    int stored = Environ().ComPort;
    // The stored port is shown only when it is in range; otherwise the field starts empty.
    if (comport::InRange(stored))
        edit_->setText(QString::number(stored));

    ok_ = new QPushButton(text("GI_AppInd_Button_OkCancel", 0), this);
    ok_->setGeometry(400, 280, 75, 25);
    ok_->setDefault(true);
    cancel_ = new QPushButton(text("GI_AppInd_Button_OkCancel", 1), this);
    cancel_->setGeometry(488, 280, 75, 25);
    connect(ok_, &QPushButton::clicked, this, &InitialSetupForm::okClicked);
    connect(cancel_, &QPushButton::clicked, this, &InitialSetupForm::reject);

    // Client width: the content panel with its margin on both sides; height: down to the
    // buttons and that margin again. Cut to the screen when it is smaller.
    QSize size(553 + 2 * 8, 280 + 25 + 8);
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect work = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    size = size.boundedTo(work.size());
    setFixedSize(size);
    // Centred on the whole screen, not its available area. For example, 569 x 313 on a 1920 x 1080
    // screen gives a top-left of (675, 383).
    move(work.left() + (work.width() - size.width()) / 2, work.top() + (work.height() - size.height()) / 2);
    edit_->setFocus();

    // The form passes itself as the context, and onEvent casts it back.
    EvMan().Register(&InitialSetupForm::onEvent, this);
    registered_ = true;
}

InitialSetupForm::~InitialSetupForm()
{
    // Unregisters here only when finishSetup has not already done so.
    if (registered_)
        EvMan().Unregister(&InitialSetupForm::onEvent, this);
}

void InitialSetupForm::okClicked()
{
    // Reads the entry with FromSetupEntry, not the dialog's FromDialogEntry. An out-of-range port
    // shows the port notice and leaves the form as it is.
    int port = comport::FromSetupEntry(edit_->text().toStdString());
    if (!comport::InRange(port)) {
        platform::showMessage(GTextBlock("GI_AppInd_Opt_ComSel_Notice"), GText("GI_Sys_AppTitle", 0),
                              platform::Icon::Stop);
        return;
    }
    // Stored before the event is sent, so whatever handles kEvCloneInfo finds the new port in
    // Environ.
    Environ().ComPort = port;
    EvMan().Send(kEvCloneInfo);
}

void InitialSetupForm::onEvent(void* context, const cmcEvent& event)
{
    static_cast<InitialSetupForm*>(context)->handle(event);
}

void InitialSetupForm::handle(const cmcEvent& event)
{
    switch (event.id) {
    case indCloneMan::kEvCloneStarts:
        // The isVisible checks make the form ignore these events while it is hidden.
        if (isVisible())
            setEnabled(false);
        break;
    case indCloneMan::kEvCloneEnded:
        if (isVisible() && event.value1 == 0)
            setEnabled(true);
        break;
    case kEvSetupInformation:
        // Below 17, setup is complete and a new document is requested; otherwise setup stays
        // needed. Either way, the form is accepted and closes.
        if (Environ().Destination < 17) {
            Environ().SetSetupNeeded(false);
            EvMan().Send(kEvNewForDestination);
        } else {
            Environ().SetSetupNeeded(true);
        }
        accept();
        break;
    default:
        break;
    }
}

void InitialSetupForm::closeEvent(QCloseEvent* event)
{
    // The receiver is being read: the form cannot go away under it.
    if (clone_.IsBusy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The main form shows before this one closes, so that the program never has no window.
void InitialSetupForm::done(int result)
{
    finishSetup();
    QDialog::done(result);
}

void InitialSetupForm::finishSetup()
{
    // The flag makes later calls return at once, so the events and setupClosed go out only once.
    if (closing_)
        return;
    closing_ = true;
    // Unregistered before sending, so this form stops handling events from here on.
    if (registered_) {
        EvMan().Unregister(&InitialSetupForm::onEvent, this);
        registered_ = false;
    }
    EvMan().Send(kEvShowMainForm);
    EvMan().Send(kEvToolBarRefresh);
    emit setupClosed();
}
