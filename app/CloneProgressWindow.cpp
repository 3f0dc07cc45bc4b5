/*
 * Shows a progress window for a clone transfer through the cmcCloneProgress calls Open, Update and
 * Close. Open sets the caption and phase text, chooses whether the remaining-time label and the
 * Cancel button show, centres the window over its owner or the screen, and disables the owner.
 * Update moves the bar, and Close drops the cancel callback and hides the window. The bar widget
 * holds a reference to the window's filled_ counter and paints straight from it, so Update only
 * changes that counter and asks for a repaint. A Cancel click goes through the callback taken from
 * Open's options.
 */
#include "app/CloneProgressWindow.h"

#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Paints the segmented bar. It keeps no count of its own and reads the owner's filled_ through a
// reference on every paint.
class CloneProgressWindow::BarArea final : public QWidget {
public:
    explicit BarArea(const int& filled, QWidget* parent) : QWidget(parent), filled_(filled)
    {
        setFixedSize(cloneprogress::kAreaWidth, cloneprogress::kAreaHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor window = palette().color(QPalette::Base);
        QColor highlight = palette().color(QPalette::Highlight);
        painter.fillRect(rect(), window);
        // Segments below the filled count take the highlight colour and the rest the base colour;
        // with filled_ at 8, segments 0 to 7 are highlighted. A QRect built from two points is
        // inclusive, so span.last is the segment's rightmost pixel column.
        for (int i = 0; i < cloneprogress::kSegments; ++i) {
            cloneprogress::Span span = cloneprogress::Segment(i, width());
            painter.fillRect(QRect(QPoint(span.first, 0), QPoint(span.last, height() - 1)),
                             i < filled_ ? highlight : window);
        }
    }

private:
    const int& filled_;
};

// A tool window with only a title bar: CustomizeWindowHint with WindowTitleHint alone leaves out
// the close and other title buttons.
CloneProgressWindow::CloneProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), owner_(owner)
{
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(1, 1, 1, 1);
    bar_ = new BarArea(filled_, panel);
    inner->addWidget(bar_);

    phase_ = new QLabel(this);
    QFont small = phase_->font();
    small.setPixelSize(12);
    phase_->setFont(small);
    phase_->setFixedHeight(16);

    // Shown only for a transfer that can be cancelled.
    cancelRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(cancelRow_);
    row->setContentsMargins(0, 4, 0, 0);
    remaining_ = new QLabel(cancelRow_);
    remaining_->setFont(small);
    cancelButton_ = new QPushButton(platform::toQString(GText("GI_AppInd_Button_OkCancel", 1)), cancelRow_);
    cancelButton_->setAutoDefault(false);
    row->addWidget(remaining_, 1);
    row->addWidget(cancelButton_);
    cancelRow_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        if (!cancel_)
            return;
        // No second question while the first is open; enabled again when the answer was no.
        cancelButton_->setEnabled(false);
        // cancel_ is copied first because the callback may call Close, which clears cancel_ while
        // it runs, and the copy keeps the callable alive. If Close did run, cancel_ is empty, so
        // the button stays disabled until the next Open enables it.
        std::function<bool()> cancel = cancel_;
        if (!cancel() && cancel_)
            cancelButton_->setEnabled(true);
    });

    // 16 pixels left and right of the panel, 8 above and 24 below, where the phase line sits.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(phase_);
    layout->addWidget(cancelRow_);
    // The fixed size constraint makes the window take its layout's size, so hiding the cancel row
    // in Open shrinks the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CloneProgressWindow::~CloneProgressWindow() = default;

QWidget* CloneProgressWindow::Bar() const { return bar_; }

void CloneProgressWindow::Open(const std::string& caption, const std::string& phase, const Options& options)
{
    setWindowTitle(platform::toQString(caption));
    phase_->setText(platform::toQString(phase));
    filled_ = 0;
    cancel_ = options.cancel;
    remaining_->clear();
    remaining_->setVisible(options.timed);
    cancelButton_->setVisible(bool(cancel_));
    cancelButton_->setEnabled(true);
    cancelRow_->setVisible(options.timed || cancel_);
    // Resized first, so the frame size used for centring already reflects the rows just shown or
    // hidden.
    adjustSize();
    QRect area = owner_ ? owner_->frameGeometry() : QRect();
    QScreen* screen = owner_ && owner_->screen() ? owner_->screen() : QGuiApplication::primaryScreen();
    QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // With no owner, or a hidden one, the window centres on the screen's available area instead.
    if (!owner_ || !owner_->isVisible())
        area = work;
    QRect frame = frameGeometry();
    QPoint topLeft = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
    // The top-left corner is kept inside the work area. std::max keeps clamp's upper bound at
    // least its lower bound when the window is wider or taller than the area. For example, with a
    // work area 0 to 1919 wide, a frame 300 wide and the owner centred at x 100, x = 100 - 150 =
    // -50, which is clamped to 0.
    topLeft.setX(std::clamp(topLeft.x(), work.left(), std::max(work.left(), work.right() - frame.width())));
    topLeft.setY(std::clamp(topLeft.y(), work.top(), std::max(work.top(), work.bottom() - frame.height())));
    move(topLeft);
    show();
    raise();
    // The owner's disabling reaches its child windows; this one keeps its colours.
    if (owner_ && owner_->isVisible())
        owner_->setEnabled(false);
    // Qt lets a window stay enabled under a disabled parent, so this call undoes the disabling the
    // owner has just passed on.
    setEnabled(true);
}

void CloneProgressWindow::Update(const State& state)
{
    // The remaining text is written only for timed transfers, whose label Open left visible.
    if (!remaining_->isHidden())
        remaining_->setText(platform::toQString(state.remaining));
    // Repaints only when the count changes.
    if (state.filled != filled_) {
        filled_ = state.filled;
        bar_->update();
    }
}

void CloneProgressWindow::Close()
{
    // Cleared first, so a Cancel click that arrives later finds no callback and does nothing.
    cancel_ = nullptr;
    hide();
}

// Every close request is ignored, so only Close hides the window.
void CloneProgressWindow::closeEvent(QCloseEvent* event) { event->ignore(); }
