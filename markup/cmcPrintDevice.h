#pragma once

#include "markup/cmcCanvas.h"

#include <cstdint>

// A printer, a PDF file or a preview as printing draws on it: a document of pages of one size
// in device pixels, drawn through one canvas. The canvas measures text in device pixels even
// before the document begins.
class cmcPrintDevice {
public:
    virtual ~cmcPrintDevice() = default;

    [[nodiscard]] virtual int32_t PageWidth() const = 0;
    [[nodiscard]] virtual int32_t PageHeight() const = 0;
    [[nodiscard]] virtual int32_t PixelsPerInchY() const = 0;
    [[nodiscard]] virtual cmcCanvas& Canvas() = 0;

    // False when the document cannot be started (the canvas then draws nothing).
    virtual bool BeginDocument() = 0;
    virtual void NewPage() = 0;
    // Ends the document. A cancelled document keeps what a printer has printed so far; a file
    // keeps its earlier content. False when the document could not be completed.
    virtual bool EndDocument(bool cancelled) = 0;
};
