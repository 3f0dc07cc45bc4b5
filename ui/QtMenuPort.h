#pragma once

#include "markup/cmcMenuPort.h"

#include <QIcon>
#include <QList>
#include <QObject>

#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// A menu bar or popup menu filled by a cuiMenu. Items become actions; an item that receives
// children opens a sub-menu. Layout tabs at the end of captions are dropped.
class QtMenuPort final : public QObject, public cmcMenuPort {
    Q_OBJECT
public:
    explicit QtMenuPort(QMenuBar* bar, QList<QIcon> images = {});
    explicit QtMenuPort(QMenu* menu, QList<QIcon> images = {});

    void SetEvents(cmcMenuEvents* events) override { events_ = events; }
    int32_t AddItem(int32_t parent, const std::string& caption, const std::string& shortcut, int32_t imageIndex,
                    ShortcutUse use) override;
    void RemoveChildren(int32_t parent) override;
    void SetCaption(int32_t item, const std::string& caption) override;
    void SetChecked(int32_t item, bool checked) override;
    void SetVisible(int32_t item, bool visible) override;
    void SetEnabled(int32_t item, bool enabled) override;
    void SetImageIndex(int32_t item, int32_t imageIndex) override;

    [[nodiscard]] QAction* Action(int32_t item) const;
    // The key sequence of a shortcut text; empty when the text names no key.
    [[nodiscard]] static QKeySequence ShortcutOf(const std::string& text);
    // A shortcut text with alternatives separated by commas ("Ctrl+Y,Ctrl+Shift+Z"); the first
    // is the one shown.
    [[nodiscard]] static QList<QKeySequence> ShortcutsOf(const std::string& text);

private:
    struct Entry {
        QAction* action = nullptr;
        int32_t parent = kRoot;
        QString shortcutText; // shown, not bound
    };
    [[nodiscard]] QWidget* containerOf(int32_t parent);
    void applyText(int32_t item, const QString& caption);

    QWidget* root_ = nullptr;
    QList<QIcon> images_;
    cmcMenuEvents* events_ = nullptr;
    std::map<int32_t, Entry> entries_;
    int32_t next_ = 0;
};
