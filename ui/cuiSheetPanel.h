#pragma once

#include "markup/cmcSheetHost.h"

#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class cuiGrid;
class cuiMenu;

// The widget a sheet is placed on: a title panel along the top, the grid panel filling the
// rest, the in-place editor over one cell and the grid's popup menu, built by a cuiMenu from
// the popup definition "<name>_Body" with "<name>_BasicCell" as its basic cell (so its items
// take their states from the cell logic). The panel owns these
// widgets; the sheet asks for them and reports nothing back but through cmcSheetHostEvents.
class cuiSheetPanel final : public QWidget, public cmcSheetHost {
    Q_OBJECT
public:
    explicit cuiSheetPanel(QWidget* parent = nullptr);
    ~cuiSheetPanel() override;

    void SetHostEvents(cmcSheetHostEvents* events) override { events_ = events; }
    void CreateTitle(const std::string& title, const std::optional<cmcFont>& font, uint32_t colour) override;
    cmcGridPort& CreateGrid(Frame frame) override;
    void SetGridFont(const cmcFont& font) override;
    void DestroyPanels() override;
    void ShowPanels() override;
    void HideOwner() override;

    void ShowEditor(const cmcRect& rect, const cmcFont& font, const std::string& text, int32_t selectionStart,
                    int32_t selectionLength) override;
    void HideEditor() override;
    [[nodiscard]] bool EditorShowing() const override;
    [[nodiscard]] std::string EditorText() const override;

    void SetPopupMenu(const std::string& name) override;
    void PopupAt(int32_t x, int32_t y) override;
    void SetAutoPopup(bool on) override { autoPopup_ = on; }

    // Called after HideOwner hid the panel (a selection window closes itself).
    void SetOwnerHidden(std::function<void()> callback) { ownerHidden_ = std::move(callback); }

    [[nodiscard]] cuiGrid* Grid() const { return grid_; }
    // What the panel adds around the grid's cells: the title panel and the grid panel's frame.
    [[nodiscard]] QSize ChromeSize() const;
    // Makes the panel show its whole grid when that fits within limit (scroll bars off);
    // otherwise it takes the limit and both scroll bars.
    void FitWholeGrid(QSize limit);
    [[nodiscard]] QLabel* TitleLabel() const { return titleLabel_; }
    [[nodiscard]] QFrame* TitlePanel() const { return titlePanel_; }
    [[nodiscard]] QPlainTextEdit* Editor() const { return editor_; }
    [[nodiscard]] QMenu* PopupMenu() const { return popup_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    cmcSheetHostEvents* events_ = nullptr;
    QFrame* titlePanel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QFrame* gridPanel_ = nullptr;
    cuiGrid* grid_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QMenu* popup_ = nullptr;
    std::unique_ptr<cuiMenu> popupBuilder_;
    bool autoPopup_ = true;
    bool editorHiding_ = false;
    std::function<void()> ownerHidden_;
};
