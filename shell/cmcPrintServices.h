#pragma once

#include "markup/cmcPrintDevice.h"

#include <functional>
#include <memory>
#include <string>

// What printing asks of the system and the main form: whether a printer is installed, the
// printer-setup dialog, a PDF file to write, the preview window and the progress dialog with
// its Cancel button. The controller asks; the form's widget side answers. Texts are overlay
// bytes; file names are in the file system's encoding.
class cmcPrintServices {
public:
    virtual ~cmcPrintServices() = default;

    [[nodiscard]] virtual bool HasPrinter() = 0;
    // The printer-setup dialog; the printer chosen there, or null when the dialog is cancelled.
    [[nodiscard]] virtual std::unique_ptr<cmcPrintDevice> SetupPrinter(const std::string& documentName) = 0;
    // A PDF document that takes the place of fileName once it ends uncancelled; null when the
    // file cannot be created.
    [[nodiscard]] virtual std::unique_ptr<cmcPrintDevice> PdfFile(const std::string& fileName,
                                                                  const std::string& title) = 0;
    // The preview window, until the user closes it. render draws the whole document on the
    // device it is given, as often as the window needs the pages (and again when the user
    // prints from it).
    virtual void Preview(const std::function<void(cmcPrintDevice&)>& render) = 0;
    // The progress dialog over the main form, which takes no input while it shows; onCancel
    // runs when the dialog's button is pressed.
    virtual void ShowProgress(const std::string& caption, const std::string& label, const std::string& button,
                              std::function<void()> onCancel) = 0;
    // Closes the dialog and gives the main form its input and the focus back.
    virtual void CloseProgress() = 0;
    // Lets waiting input (a press on Cancel) through between two pages.
    virtual void ProcessPending() = 0;
};
