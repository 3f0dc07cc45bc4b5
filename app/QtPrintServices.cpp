/*
 * Provides printing for the main form on Qt. Printer setup and PDF output each hand back a
 * QtPrintDevice, and Preview gives the caller's render function a device over the preview's
 * printer. At most one progress dialog is held in progress_: ShowProgress closes any earlier one
 * first, and CloseProgress deletes it and brings the owner forward again.
 */
#include "app/QtPrintServices.h"

#include "platform/Printers.h"
#include "platform/TextCodec.h"
#include "ui/QtPrintDevice.h"
#include "ui/QtPrintProgress.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

QtPrintServices::~QtPrintServices() { delete progress_; }

bool QtPrintServices::HasPrinter() { return platform::hasPrinter(); }

std::unique_ptr<cmcPrintDevice> QtPrintServices::SetupPrinter(const std::string& documentName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(platform::toQString(documentName));
    // A cancelled setup gives nullptr; only an accepted one moves the printer into the device,
    // which then holds it.
    if (!platform::askPrinterSetup(*printer, owner_))
        return nullptr;
    return std::make_unique<QtPrintDevice>(std::move(printer));
}

std::unique_ptr<cmcPrintDevice> QtPrintServices::PdfFile(const std::string& fileName, const std::string& title)
{
    return QtPrintDevice::PdfFile(QFile::decodeName(QByteArray::fromStdString(fileName)),
                                  QtPrintDevice::DefaultPdfLayout(QPageLayout::Portrait), platform::toQString(title));
}

void QtPrintServices::Preview(const std::function<void(cmcPrintDevice&)>& render)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, owner_);
    // Most of the screen, whatever the window manager makes of a maximised dialog.
    if (QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen()) {
        QRect work = screen->availableGeometry();
        QRect bounds(QPoint(), work.size() * 9 / 10);
        bounds.moveCenter(work.center());
        dialog.setGeometry(bounds);
    }
    // Each paint request renders anew on a device over the printer the preview passes, so the
    // caller's render may run more than once.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&render](QPrinter* pages) {
        QtPrintDevice device(*pages);
        render(device);
    });
    dialog.exec();
}

void QtPrintServices::ShowProgress(const std::string& caption, const std::string& label, const std::string& button,
                                   std::function<void()> onCancel)
{
    CloseProgress();
    progress_ = new QtPrintProgress(owner_, platform::toQString(caption), platform::toQString(label),
                                    platform::toQString(button), std::move(onCancel));
    progress_->show();
}

void QtPrintServices::CloseProgress()
{
    if (!progress_)
        return;
    // The QPointer clears itself when the dialog is destroyed, so Progress() then gives null and
    // the destructor's delete does nothing.
    delete progress_;
    if (owner_) {
        owner_->activateWindow();
        owner_->raise();
    }
}

void QtPrintServices::ProcessPending() { QCoreApplication::processEvents(); }
