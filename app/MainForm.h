#pragma once

#include "markup/cmcFormPort.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>

#include <memory>
#include <optional>
#include <string>

class CloneProgressWindow;
class HelpWindow;
class QLabel;
class QSplitter;
class QToolBar;
class QVBoxLayout;
class QtFileDialogs;
class QtVoiceDialogs;
class QtPrintServices;
class QtImageList;
class QtMenuPort;
class QtToolBarPort;
class QtTreeView;
class cuiMain;
class cuiSheetPanel;
class indEnviron;

// The main form: caption and font from the overlay, bounds from the settings pulled back onto
// the work area, and the two icon lists that tree and toolbar definitions refer to by number.
// Given a controller, it lets the controller build the window through cmcFormPort (menu bar,
// toolbar, tree panel, splitter, sheet panel, status bar), gives it the form's file and print
// dialogs and asks it before closing; the form owns every control. Without one it is a bare
// form that stores its bounds when it closes.
// F6 moves the keyboard focus between the tree and the sheet.
class MainForm : public QMainWindow, public cmcFormPort {
    Q_OBJECT
public:
    explicit MainForm(indEnviron& environ, cuiMain* controller = nullptr, QWidget* parent = nullptr);
    ~MainForm() override;

    [[nodiscard]] const QList<QIcon>& TreeImages() const { return treeImages_; }
    [[nodiscard]] const QList<QIcon>& ToolbarImages() const { return toolbarImages_; }

    // The controls, for tests and screenshots.
    [[nodiscard]] QtTreeView* TreeView() const { return tree_; }
    [[nodiscard]] cuiSheetPanel* SheetPanel() const { return sheetPanel_; }
    [[nodiscard]] QSplitter* Splitter() const { return splitter_; }
    [[nodiscard]] QToolBar* ToolBarWidget() const { return toolBar_; }
    [[nodiscard]] QtMenuPort* MenuPort() const { return menuPort_; }
    [[nodiscard]] QtToolBarPort* ToolBarPort() const { return toolBarPort_; }

    // Moves the focus from the tree to the sheet's grid or back.
    void SwitchFocus();
    // What a second start of the program asks for: the window comes to the front and opens the
    // file given, as Open does (with the save question first). While a box or dialog waits for
    // an answer, the request waits for it.
    void TakeRequestFromAnotherCopy(const std::optional<std::string>& file);
    // Shows the window, lets it settle and saves it as PNG; false when the file cannot be written.
    bool SaveScreenshot(const QString& path);

    // cmcFormPort
    void SetEvents(cmcFormEvents* events) override { events_ = events; }
    cmcMenuPort& CreateMainMenu() override;
    cmcToolBarPort& CreateToolBar() override;
    void SetToolBarShown(bool shown) override;
    void CreatePanels(int32_t splitterWidth, int32_t minimum) override;
    [[nodiscard]] int32_t LeftWidth() const override;
    void SetLeftWidth(int32_t width) override;
    cmcTreePort& CreateTree() override;
    void DestroyTree() override;
    cmcSheetHost& SheetHost() override;
    [[nodiscard]] const cmcImageList& TreeImageList() const override;
    void CreateStatusBar() override;
    void SetTitle(const std::string& title) override;
    [[nodiscard]] bool Visible() const override { return isVisible(); }
    [[nodiscard]] bool CanFocus() const override { return isVisible() && isEnabled(); }
    [[nodiscard]] Bounds NormalBounds() const override;
    void Close() override { close(); }
    bool ShowHelp(int32_t context) override;
    bool OpenEditorWindow(const cmcEditorWindowRequest& request) override;
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    void Activate() override;
    void ShowForm() override;
    void ShowSheetDialog(const std::string& caption, const std::string& sheetKey) override;
    [[nodiscard]] std::optional<int32_t> AskComPort(int32_t current) override;
    [[nodiscard]] HelpWindow* Help() const { return help_; }
    [[nodiscard]] QtPrintServices* PrintServices() const { return printServices_.get(); }
    [[nodiscard]] CloneProgressWindow* ProgressWindow() const { return progress_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutStatusBar();

    indEnviron& environ_;
    cuiMain* controller_ = nullptr;
    cmcFormEvents* events_ = nullptr;
    QList<QIcon> treeImages_;
    QList<QIcon> toolbarImages_;
    std::unique_ptr<QtImageList> treeImageList_;
    QtMenuPort* menuPort_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QtToolBarPort* toolBarPort_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* leftPanel_ = nullptr;
    QVBoxLayout* leftLayout_ = nullptr;
    QtTreeView* tree_ = nullptr;
    cuiSheetPanel* sheetPanel_ = nullptr;
    QLabel* statusFirst_ = nullptr;
    QLabel* statusSecond_ = nullptr;
    int32_t wantedLeftWidth_ = -1;
    HelpWindow* help_ = nullptr;
    CloneProgressWindow* progress_ = nullptr;
    std::unique_ptr<QtFileDialogs> fileDialogs_;
    std::unique_ptr<QtVoiceDialogs> voiceDialogs_;
    std::unique_ptr<QtPrintServices> printServices_;
};
