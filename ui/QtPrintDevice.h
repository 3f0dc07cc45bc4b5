#pragma once

#include "markup/cmcPrintDevice.h"
#include "ui/QtCanvas.h"

#include <QPageLayout>
#include <QPainter>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class QSaveFile;

// A printer, a PDF file or the preview's pages as a print device, over Qt's paged devices and
// a QPainter that is active from BeginDocument to EndDocument. A PDF file is written beside its
// target and put in its place only when the document ends uncancelled, so a failed or
// cancelled export leaves an earlier file as it was.
class QtPrintDevice final : public cmcPrintDevice {
public:
    static constexpr int kPdfResolution = 600;

    // Over a device that stays its owner's (the preview's printer).
    explicit QtPrintDevice(QPagedPaintDevice& device);
    // Over a printer the setup dialog configured.
    explicit QtPrintDevice(std::unique_ptr<QPrinter> printer);
    ~QtPrintDevice() override;
    QtPrintDevice(const QtPrintDevice&) = delete;
    QtPrintDevice& operator=(const QtPrintDevice&) = delete;

    // A PDF document for fileName on pages of the layout (its margins are dropped: the printing
    // makes its own), or null when the file cannot be created.
    [[nodiscard]] static std::unique_ptr<QtPrintDevice> PdfFile(const QString& fileName, const QPageLayout& layout,
                                                                const QString& title);
    // A4 or Letter as the system's locale measures, without margins.
    [[nodiscard]] static QPageLayout DefaultPdfLayout(QPageLayout::Orientation orientation);

    [[nodiscard]] int32_t PageWidth() const override;
    [[nodiscard]] int32_t PageHeight() const override;
    [[nodiscard]] int32_t PixelsPerInchY() const override;
    [[nodiscard]] cmcCanvas& Canvas() override { return canvas_; }
    bool BeginDocument() override;
    void NewPage() override;
    bool EndDocument(bool cancelled) override;

private:
    QtPrintDevice(std::unique_ptr<QSaveFile> file, std::unique_ptr<QPdfWriter> writer);

    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPrinter> printer_;
    QPagedPaintDevice* device_ = nullptr;
    QPainter painter_;
    QtCanvas canvas_;
};
