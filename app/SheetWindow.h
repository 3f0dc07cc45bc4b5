#pragma once

#include <QMainWindow>

#include <memory>
#include <string>

class QtImageList;
class cuiSheet;
class cuiSheetPanel;

// A window showing one sheet call, e.g. "[St_ColCut]GI_Sheet_MemoryCH,0,100": the desktop
// program's "--sheet CALLTEXT" switch for development and documentation screenshots. The
// sheet is built as the base sheet class whatever kind the call names; bound cells show what
// the installed cell logic gives them.
class SheetWindow final : public QMainWindow {
    Q_OBJECT
public:
    SheetWindow(const std::string& callText, int fontPercentage, QWidget* parent = nullptr);
    ~SheetWindow() override;

    [[nodiscard]] cuiSheet& Sheet() { return *sheet_; }

    // The "--sheet", "--screenshot" and "--select" values of a command line; empty when absent.
    struct Options {
        std::string callText;
        std::string screenshot;
        std::string openFile; // a clone data file to show instead of the new document
        std::string select;
    };
    [[nodiscard]] static Options ParseArguments(const std::vector<std::string>& arguments);

    // Empty when the call names a sheet of the text store, else the message to show.
    [[nodiscard]] static std::string CheckCall(const std::string& callText);

    // Shows the window, lets it paint and saves it as PNG. False when the file cannot be written.
    bool SaveScreenshot(const std::string& path);

private:
    std::unique_ptr<QtImageList> marks_;
    cuiSheetPanel* panel_ = nullptr;
    std::unique_ptr<cuiSheet> sheet_;
};
