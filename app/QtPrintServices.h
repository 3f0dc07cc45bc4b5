#pragma once

#include "shell/cmcPrintServices.h"
#include "ui/QtPrintProgress.h"

#include <QPointer>

class QWidget;

// Printing's dialogs and devices on Qt for the main form: the system's printers and setup
// dialog, PDF files, Qt's print preview window and the progress dialog, all owned by the form
// they are given and modal to it.
class QtPrintServices final : public cmcPrintServices {
public:
    explicit QtPrintServices(QWidget* owner) : owner_(owner) {}
    ~QtPrintServices() override;

    [[nodiscard]] bool HasPrinter() override;
    [[nodiscard]] std::unique_ptr<cmcPrintDevice> SetupPrinter(const std::string& documentName) override;
    [[nodiscard]] std::unique_ptr<cmcPrintDevice> PdfFile(const std::string& fileName, const std::string& title) override;
    void Preview(const std::function<void(cmcPrintDevice&)>& render) override;
    void ShowProgress(const std::string& caption, const std::string& label, const std::string& button,
                      std::function<void()> onCancel) override;
    void CloseProgress() override;
    void ProcessPending() override;

    // The progress dialog while it shows, for tests.
    [[nodiscard]] QtPrintProgress* Progress() const { return progress_; }

private:
    QWidget* owner_;
    QPointer<QtPrintProgress> progress_;
};
