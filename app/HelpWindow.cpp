/*
 * Shows the help pages stored in Qt resources in a QTextBrowser. ShowContext maps a context number
 * to a page file, falls back to page 1 and brings the window to the front. The window title
 * follows each page's document title through sourceChanged.
 */
#include "app/HelpWindow.h"

#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(bool japanese, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(japanese ? QStringLiteral(":/help/ja") : QStringLiteral(":/help/en"))
{
    setObjectName(QStringLiteral("HelpWindow"));
    browser_ = new QTextBrowser(this);
    // The search path lets bare page names such as "3.html" resolve inside the language folder.
    browser_->setSearchPaths({folder_});
    browser_->setOpenExternalLinks(false);

    auto* buttons = new QDialogButtonBox(this);
    closeButton_ = buttons->addButton(platform::toQString(GText("GI_App_Help_Close")), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(8, 4, 8, 8);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    resize(640, 520);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(browser_->documentTitle()); });
}

void HelpWindow::ShowContext(int context)
{
    QString page = QStringLiteral("%1.html").arg(context);
    // For example, context 12 with no 12.html in the folder, or context 0, shows 1.html.
    if (context <= 0 || !QFile::exists(folder_ + QLatin1Char('/') + page))
        page = QStringLiteral("1.html");
    browser_->setSource(QUrl(page));
    setWindowTitle(browser_->documentTitle());
    show();
    raise();
    activateWindow();
}
