#include "app/MainForm.h"

#include "app/Icons.h"
#include "platform/TextCodec.h"
#include "shell/WindowBounds.h"
#include "shell/indEnviron.h"
#include "text/cmcGTex.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

MainForm::MainForm(indEnviron& environ, QWidget* parent) : QMainWindow(parent), environ_(environ)
{
    QString title = platform::toQString(GText("GI_Sys_AppTitle", 0));
    setWindowTitle(title);
    QApplication::setApplicationDisplayName(title);

    WindowRect stored{environ.WindowLeft, environ.WindowTop, environ.WindowWidth, environ.WindowHeight};
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect work = screen->availableGeometry();
        stored = ClampToWorkArea(stored, WindowRect{work.left(), work.top(), work.width(), work.height()});
    }
    setGeometry(stored.left, stored.top, stored.width, stored.height);

    treeImages_ = icons::treeList();
    toolbarImages_ = icons::toolbarList();
    setWindowIcon(icons::icon(icons::Id::TreeRig));

    setMinimumSize(400, 200);
}

void MainForm::closeEvent(QCloseEvent* event)
{
    QRect normal = normalGeometry();
    if (!normal.isValid())
        normal = geometry();
    environ_.WindowLeft = normal.left();
    environ_.WindowTop = normal.top();
    environ_.WindowWidth = normal.width();
    environ_.WindowHeight = normal.height();
    event->accept();
}
