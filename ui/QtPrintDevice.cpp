/*
 * Puts a QPainter and a QtCanvas over one of three paged devices: a borrowed device, an owned
 * printer, or a QPdfWriter writing into a QSaveFile. The canvas gets the painter only between a
 * successful BeginDocument and EndDocument, so before and after that it only measures text on the
 * device. EndDocument ends the painter and, for a PDF, commits or discards the save file.
 */
#include "ui/QtPrintDevice.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

// The device remains the caller's; printer_, writer_ and file_ stay empty, so EndDocument only
// ends the painter.
QtPrintDevice::QtPrintDevice(QPagedPaintDevice& device)
    : device_(&device), canvas_(nullptr, &device, QGuiApplication::palette())
{
}

// device_ and canvas_ read printer_ after it has been moved in, which works because printer_ is
// declared before them.
QtPrintDevice::QtPrintDevice(std::unique_ptr<QPrinter> printer)
    : printer_(std::move(printer)), device_(printer_.get()), canvas_(nullptr, printer_.get(), QGuiApplication::palette())
{
}

// The writer was built over file, and both are owned here; writer_ is declared before device_ and
// canvas_, which read it.
QtPrintDevice::QtPrintDevice(std::unique_ptr<QSaveFile> file, std::unique_ptr<QPdfWriter> writer)
    : file_(std::move(file)), writer_(std::move(writer)), device_(writer_.get()),
      canvas_(nullptr, writer_.get(), QGuiApplication::palette())
{
}

QtPrintDevice::~QtPrintDevice()
{
    // A document still open at destruction is ended as cancelled, so a PDF's target keeps its
    // earlier contents.
    if (painter_.isActive())
        EndDocument(true);
}

std::unique_ptr<QtPrintDevice> QtPrintDevice::PdfFile(const QString& fileName, const QPageLayout& layout,
                                                      const QString& title)
{
    auto file = std::make_unique<QSaveFile>(fileName);
    // Without the direct-write fallback, a folder where no temporary file can be made fails open
    // instead of writing straight into the target.
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly))
        return nullptr;
    auto writer = std::make_unique<QPdfWriter>(file.get());
    // At 600 dots per inch, PageWidth and PageHeight are in these units.
    writer->setResolution(kPdfResolution);
    QPageLayout bare = layout;
    // Minimum margins are cleared first so that zero margins are accepted and the painted area is
    // the whole page.
    bare.setMinimumMargins(QMarginsF());
    bare.setMargins(QMarginsF());
    writer->setPageLayout(bare);
    writer->setCreator(QGuiApplication::applicationDisplayName());
    writer->setTitle(title);
    return std::unique_ptr<QtPrintDevice>(new QtPrintDevice(std::move(file), std::move(writer)));
}

QPageLayout QtPrintDevice::DefaultPdfLayout(QPageLayout::Orientation orientation)
{
    QPageSize size(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                      : QPageSize::A4);
    return QPageLayout(size, orientation, QMarginsF());
}

int32_t QtPrintDevice::PageWidth() const { return device_->width(); }

int32_t QtPrintDevice::PageHeight() const { return device_->height(); }

int32_t QtPrintDevice::PixelsPerInchY() const { return device_->logicalDpiY(); }

bool QtPrintDevice::BeginDocument()
{
    // A second BeginDocument while one is open fails instead of restarting.
    if (painter_.isActive() || !painter_.begin(device_))
        return false;
    canvas_.SetPainter(&painter_);
    return true;
}

void QtPrintDevice::NewPage()
{
    // Ignored outside a document.
    if (painter_.isActive())
        device_->newPage();
}

bool QtPrintDevice::EndDocument(bool cancelled)
{
    // The canvas is detached first, so nothing paints after the painter ends.
    canvas_.SetPainter(nullptr);
    bool ended = !painter_.isActive() || painter_.end();
    if (!file_)
        return ended;
    // After cancelWriting, commit discards the temporary file and leaves the target untouched; the
    // result is true only for a clean cancel.
    if (cancelled || !ended) {
        file_->cancelWriting();
        file_->commit();
        return cancelled && ended;
    }
    // The written file replaces the target only here, and commit reports whether that worked.
    return file_->commit();
}
