#include "app/HelpWindow.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(bool japanese, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(japanese ? QStringLiteral(":/help/ja") : QStringLiteral(":/help/en"))
{
    setObjectName(QStringLiteral("HelpWindow"));
    browser_ = new QTextBrowser(this);
    browser_->setSearchPaths({folder_});
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 520);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(browser_->documentTitle()); });
}

void HelpWindow::ShowContext(int context)
{
    QString page = QStringLiteral("%1.html").arg(context);
    if (context <= 0 || !QFile::exists(folder_ + QLatin1Char('/') + page))
        page = QStringLiteral("1.html");
    browser_->setSource(QUrl(page));
    setWindowTitle(browser_->documentTitle());
    show();
    raise();
    activateWindow();
}
