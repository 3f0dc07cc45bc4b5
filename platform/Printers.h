#pragma once

class QPrinter;
class QWidget;

// The system's printers: whether any is installed, and its printer-setup dialog.
namespace platform {

[[nodiscard]] bool hasPrinter();
// The setup dialog for printer, modal to owner; false when the user cancels it.
bool askPrinterSetup(QPrinter& printer, QWidget* owner);

} // namespace platform
