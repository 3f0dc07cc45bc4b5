#include "platform/Printers.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

bool hasPrinter() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool askPrinterSetup(QPrinter& printer, QWidget* owner)
{
    QPrintDialog dialog(&printer, owner);
    // The program prints whole sheets; ranges and copies are not offered.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    printer.setCopyCount(1);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace platform
