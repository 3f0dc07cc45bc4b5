/*
 * Hosts the main window and gives the controller its Qt side. The menu, toolbar, tree, sheet panel
 * and status bar are built only when their Create methods are called, and each Create method
 * returns a port object through which the controller drives that part. The constructor restores
 * the stored bounds and builds the icon lists. With a controller, it also hands over the file,
 * voice, print and progress services before asking the controller to build the window. Form events
 * go to events_, which closeEvent consults and then clears so that FormClosed runs once; without
 * events_, closing stores the window bounds in the environment.
 */
#include "app/MainForm.h"

#include "app/CloneProgressWindow.h"
#include "app/ComPortDialog.h"
#include "app/HelpWindow.h"
#include "app/Icons.h"
#include "app/QtFileDialogs.h"
#include "app/QtVoiceDialogs.h"
#include "app/QtPrintServices.h"
#include "markup/FormFont.h"
#include "platform/TextCodec.h"
#include "shell/WindowBounds.h"
#include "shell/cuiMain.h"
#include "base/indEnviron.h"
#include "text/cmcGTex.h"
#include "ui/FontMap.h"
#include "ui/QtImageList.h"
#include "ui/QtMenuPort.h"
#include "ui/QtToolBarPort.h"
#include "ui/EditorWindows.h"
#include "ui/QtTreeView.h"
#include "ui/cuiGrid.h"
#include "ui/cuiInformation.h"
#include "ui/cuiSheetPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The delay between retries of a request from another copy while a modal window is open.
constexpr int kRequestRetryMs = 250;
} // namespace

MainForm::MainForm(indEnviron& environ, cuiMain* controller, QWidget* parent)
    : QMainWindow(parent), environ_(environ), controller_(controller)
{
    QString title = platform::toQString(GText("GI_Sys_AppTitle", 0));
    setWindowTitle(title);
    // The application display name follows the localized title too.
    QApplication::setApplicationDisplayName(title);

    WindowRect stored{environ.WindowLeft, environ.WindowTop, environ.WindowWidth, environ.WindowHeight};
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect work = screen->availableGeometry();
        // The stored bounds are fitted to the primary screen's available area; without a screen,
        // they are used as stored.
        stored = ClampToWorkArea(stored, WindowRect{work.left(), work.top(), work.width(), work.height()});
    }
    setGeometry(stored.left, stored.top, stored.width, stored.height);

    treeImages_ = icons::treeList();
    toolbarImages_ = icons::toolbarList();
    // Built from treeImages_, so the lists must be filled first.
    treeImageList_ = std::make_unique<QtImageList>(treeImages_);
    setWindowIcon(icons::icon(icons::Id::TreeRig));

    setMinimumSize(400, 200);
    setFont(ui::toQFont(MainFormFont()));

    // Without a controller, only the bare window is set up: no F6 shortcut, no activation
    // forwarding, no services and no build.
    if (controller) {
        auto* focusSwitch = new QShortcut(QKeySequence(Qt::Key_F6), this);
        connect(focusSwitch, &QShortcut::activated, this, &MainForm::SwitchFocus);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Activation is forwarded only while an events_ receiver is set.
            if (events_)
                events_->ApplicationActivated(state == Qt::ApplicationActive);
        });
        fileDialogs_ = std::make_unique<QtFileDialogs>(this);
        controller->SetFileDialogs(fileDialogs_.get());
        voiceDialogs_ = std::make_unique<QtVoiceDialogs>(this);
        controller->SetVoiceDialogs(voiceDialogs_.get());
        printServices_ = std::make_unique<QtPrintServices>(this);
        controller->SetPrintServices(printServices_.get());
        // Parented to this form, so Qt deletes it along with the form; the controller gets the
        // pointer.
        progress_ = new CloneProgressWindow(this);
        controller->SetCloneProgress(progress_);
        // Called last, once every service the controller may use is in place.
        controller->BuildMainWindow(*this);
    }
}

void MainForm::TakeRequestFromAnotherCopy(const std::optional<std::string>& file)
{
    // While any modal window is open, the request waits and retries every 250 ms with its own copy
    // of file until none is open.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kRequestRetryMs, this, [this, file] { TakeRequestFromAnotherCopy(file); });
        return;
    }
    // A minimized form is restored; otherwise it is just shown. Either way, it is then raised and
    // activated.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    if (file && controller_)
        controller_->Open(*file);
}

MainForm::~MainForm()
{
    // closeEvent clears events_ after calling FormClosed, so this call happens only when the form
    // is destroyed without going through that close.
    if (events_)
        events_->FormClosed();
    events_ = nullptr;
}

cmcMenuPort& MainForm::CreateMainMenu()
{
    QMenuBar* bar = menuBar();
    // Menus keep the desktop's own font; the form's font is for the sheets and the tree.
    bar->setFont(QApplication::font());
    menuPort_ = new QtMenuPort(bar, toolbarImages_);
    return *menuPort_;
}

cmcToolBarPort& MainForm::CreateToolBar()
{
    toolBar_ = addToolBar(QStringLiteral("Main"));
    toolBar_->setObjectName(QStringLiteral("MainToolBar"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // With the toggle action disabled, the user cannot hide the toolbar from the context menu;
    // only SetToolBarShown changes its visibility.
    toolBar_->toggleViewAction()->setEnabled(false);
    toolBarPort_ = new QtToolBarPort(toolBar_, toolbarImages_);
    return *toolBarPort_;
}

void MainForm::SetToolBarShown(bool shown)
{
    // Does nothing before CreateToolBar.
    if (toolBar_)
        toolBar_->setVisible(shown);
}

void MainForm::CreatePanels(int32_t splitterWidth, int32_t minimum)
{
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setHandleWidth(splitterWidth);
    splitter_->setOpaqueResize(true);
    splitter_->setChildrenCollapsible(false);
    leftPanel_ = new QWidget(splitter_);
    leftPanel_->setMinimumWidth(minimum);
    leftLayout_ = new QVBoxLayout(leftPanel_);
    leftLayout_->setContentsMargins(0, 0, 0, 0);
    sheetPanel_ = new cuiSheetPanel(splitter_);
    splitter_->addWidget(leftPanel_);
    splitter_->addWidget(sheetPanel_);
    // The left panel keeps its width when the form resizes, and the sheet panel takes the change.
    // Neither panel can collapse below its minimum.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    setCentralWidget(splitter_);
}

int32_t MainForm::LeftWidth() const
{
    if (!splitter_)
        return 0;
    // Before the splitter is shown, its sizes are not laid out, so the requested width is returned
    // instead.
    if (!splitter_->isVisible() && wantedLeftWidth_ >= 0)
        return wantedLeftWidth_;
    return splitter_->sizes().value(0);
}

void MainForm::SetLeftWidth(int32_t width)
{
    if (!splitter_)
        return;
    // Widths below the panel's minimum are raised to it. The total is at least the left width plus
    // the handle plus one pixel, so the sheet side never gets a negative size. For example, width
    // 50, minimum 120, handle 4 and an unshown splitter of width 0 give a total of 125 and sizes
    // {120, 1}. The width is also remembered so that showEvent can apply it again.
    wantedLeftWidth_ = std::max(width, int32_t(leftPanel_->minimumWidth()));
    int total = std::max(splitter_->width(), wantedLeftWidth_ + splitter_->handleWidth() + 1);
    splitter_->setSizes({wantedLeftWidth_, total - wantedLeftWidth_ - splitter_->handleWidth()});
}

cmcTreePort& MainForm::CreateTree()
{
    // Any previous tree is destroyed first, so there is at most one tree.
    DestroyTree();
    tree_ = new QtTreeView(treeImages_, leftPanel_);
    leftLayout_->addWidget(tree_);
    return *tree_;
}

void MainForm::DestroyTree()
{
    delete tree_;
    tree_ = nullptr;
}

// Valid only after CreatePanels has created the sheet panel.
cmcSheetHost& MainForm::SheetHost() { return *sheetPanel_; }

const cmcImageList& MainForm::TreeImageList() const { return *treeImageList_; }

void MainForm::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setFont(QApplication::font());
    bar->setSizeGripEnabled(true);
    // Removes the frame Qt draws around each status item.
    bar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    statusFirst_ = new QLabel(bar);
    statusSecond_ = new QLabel(bar);
    statusFirst_->setMinimumWidth(100);
    bar->addWidget(statusFirst_, 1);
    bar->addPermanentWidget(statusSecond_);
    layoutStatusBar();
}

void MainForm::layoutStatusBar()
{
    // Runs on every resize, including before CreateStatusBar, when there are no labels yet. The
    // second panel is kept square by setting its width to the bar's height.
    if (!statusFirst_)
        return;
    // The first panel takes the rest of the bar through its stretch.
    statusSecond_->setFixedWidth(statusBar()->height());
}

void MainForm::SetTitle(const std::string& title)
{
    QString text = platform::toQString(title);
    setWindowTitle(text);
}

cmcFormPort::Bounds MainForm::NormalBounds() const
{
    // normalGeometry is the geometry the window returns to from maximized or minimized; when Qt
    // holds no valid one, the current geometry is used.
    QRect normal = normalGeometry();
    if (!normal.isValid())
        normal = geometry();
    return Bounds{normal.left(), normal.top(), normal.width(), normal.height()};
}

bool MainForm::OpenEditorWindow(const cmcEditorWindowRequest& request)
{
    return ui::OpenEditorWindow(this, request, environ_.FontSizePercentage, treeImageList_.get());
}

bool MainForm::ShowHelp(int32_t context)
{
    // Created on first use and then kept; Language 1 selects the Japanese pages.
    if (!help_)
        help_ = new HelpWindow(environ_.Language == 1, this);
    help_->ShowContext(context);
    return true;
}

void MainForm::Activate()
{
    raise();
    activateWindow();
}

void MainForm::ShowForm()
{
    show();
    // Undoes any earlier disabling, such as the one the progress window's Open applies.
    setEnabled(true);
    Activate();
}

void MainForm::ShowSheetDialog(const std::string& caption, const std::string& sheetKey)
{
    cuiInformation::Show(this, caption, sheetKey, environ_.FontSizePercentage);
}

std::optional<int32_t> MainForm::AskComPort(int32_t current) { return ComPortDialog::Ask(current, this); }

void MainForm::SwitchFocus()
{
    cuiGrid* grid = sheetPanel_ ? sheetPanel_->Grid() : nullptr;
    // F6 moves focus from the tree to the sheet grid, and from anywhere else to the tree; without
    // a tree it does nothing.
    if (tree_ && tree_->hasFocus()) {
        if (grid)
            grid->setFocus(Qt::TabFocusReason);
    } else if (tree_) {
        tree_->setFocus(Qt::TabFocusReason);
    }
}

bool MainForm::SaveScreenshot(const QString& path)
{
    show();
    activateWindow();
    // A few event passes let layout and painting settle before the form is grabbed; the result is
    // saved as PNG.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return grab().save(path, "PNG");
}

void MainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The splitter has its real size only once shown, so the wanted width is applied again here.
    // It is then cleared so that LeftWidth reads live sizes.
    if (splitter_ && wantedLeftWidth_ >= 0)
        SetLeftWidth(wantedLeftWidth_);
    wantedLeftWidth_ = -1;
    if (events_)
        events_->FormShown();
}

void MainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutStatusBar();
}

void MainForm::closeEvent(QCloseEvent* event)
{
    if (events_) {
        // The receiver can refuse the close; the event is then ignored and the form stays open.
        if (!events_->FormCloseQuery()) {
            event->ignore();
            return;
        }
        event->accept();
        if (help_)
            help_->close();
        // events_ is cleared before FormClosed, so the destructor does not call it a second time.
        cmcFormEvents* events = events_;
        events_ = nullptr;
        events->FormClosed();
        return;
    }
    // Without a receiver, the normal bounds are written back to the environment, which the
    // constructor reads to restore the window.
    QRect normal = normalGeometry();
    if (!normal.isValid())
        normal = geometry();
    environ_.WindowLeft = normal.left();
    environ_.WindowTop = normal.top();
    environ_.WindowWidth = normal.width();
    environ_.WindowHeight = normal.height();
    event->accept();
}
