/*
 * Builds Qt menus from cmcMenuPort calls, keeping each item as an Entry in entries_ under a handle
 * taken from a rising counter that is never reset. AddItem finds the parent's container: the root,
 * or a sub-menu made the first time an item gets children. It then creates the QAction, wires its
 * trigger to MenuItemClicked, and sets the caption through applyText, which appends any
 * display-only shortcut after a tab. The setters ignore unknown handles, and RemoveChildren
 * deletes a subtree depth-first and drops its handles.
 */
#include "ui/QtMenuPort.h"

#include "platform/TextCodec.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <vector>

namespace {
// Only trailing white space is cut; leading spaces and inner tabs stay.
QString caption(const std::string& text)
{
    QString s = platform::toQString(text);
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}
} // namespace

QtMenuPort::QtMenuPort(QMenuBar* bar, QList<QIcon> images) : QObject(bar), root_(bar), images_(std::move(images)) {}

QtMenuPort::QtMenuPort(QMenu* menu, QList<QIcon> images) : QObject(menu), root_(menu), images_(std::move(images)) {}

QKeySequence QtMenuPort::ShortcutOf(const std::string& text)
{
    // Empty texts, and texts over 24 bytes, name no key.
    if (text.empty() || text.size() > 24)
        return {};
    QString name = QString::fromLatin1(text.data(), qsizetype(text.size()));
    // The name Enter is mapped to Key_Return directly rather than being left to the parser.
    if (name == QLatin1String("Enter"))
        return QKeySequence(Qt::Key_Return);
    QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
    // Only a single-chord sequence with a known key counts; anything else gives an empty sequence.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return {};
    return sequence;
}

QList<QKeySequence> QtMenuPort::ShortcutsOf(const std::string& text)
{
    QList<QKeySequence> shortcuts;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // Example: "Ctrl+Y,Ctrl+Shift+Z" gives a piece at start 0 with length 6, then one from 7
        // to the end. Empty pieces, such as from a trailing comma, are dropped by the isEmpty
        // test.
        const size_t length = comma == std::string::npos ? std::string::npos : comma - start;
        QKeySequence keys = ShortcutOf(text.substr(start, length));
        if (!keys.isEmpty())
            shortcuts.push_back(keys);
        if (comma == std::string::npos)
            return shortcuts;
        start = comma + 1;
    }
}

QAction* QtMenuPort::Action(int32_t item) const
{
    auto found = entries_.find(item);
    return found == entries_.end() ? nullptr : found->second.action;
}

QWidget* QtMenuPort::containerOf(int32_t parent)
{
    // Root items go straight into the bar or menu given at construction.
    if (parent == kRoot)
        return root_;
    QAction* action = Action(parent);
    if (!action)
        return nullptr;
    // On an item's first child, a sub-menu is created, titled with the action's current text and
    // parented to root_.
    if (!action->menu()) {
        auto* menu = new QMenu(root_);
        menu->setTitle(action->text());
        action->setMenu(menu);
    }
    return action->menu();
}

int32_t QtMenuPort::AddItem(int32_t parent, const std::string& text, const std::string& shortcut, int32_t imageIndex,
                            ShortcutUse use)
{
    QWidget* container = containerOf(parent);
    // An unknown or removed parent yields kRoot instead of a new handle, and nothing is created.
    if (!container)
        return kRoot;
    int32_t handle = next_++;
    auto* action = new QAction(container);
    Entry entry{action, parent, {}};
    // A caption of "-", after trailing blanks are cut, makes a separator with no shortcut, icon or
    // click handler.
    if (caption(text) == QLatin1String("-")) {
        action->setSeparator(true);
    } else {
        QList<QKeySequence> keys = ShortcutsOf(shortcut);
        // Bind attaches every alternative as a live shortcut. Otherwise the text up to the first
        // comma is only displayed, and only if at least one piece parsed; for example, "Ctrl+Y" is
        // shown from "Ctrl+Y,Ctrl+Shift+Z".
        if (use == ShortcutUse::Bind)
            action->setShortcuts(keys);
        else if (!keys.isEmpty()) // the first of the alternatives shows
            entry.shortcutText = QString::fromLatin1(shortcut.data(), qsizetype(std::min(shortcut.find(','), shortcut.size())));
        if (imageIndex >= 0 && imageIndex < images_.size())
            action->setIcon(images_[imageIndex]);
        int32_t item = handle;
        // events_ is read at click time, so SetEvents may be called after the items are added.
        connect(action, &QAction::triggered, this, [this, item] {
            if (events_)
                events_->MenuItemClicked(item);
        });
    }
    // The entry must be stored before applyText, which looks it up to find the shortcut text.
    entries_[handle] = entry;
    applyText(handle, caption(text));
    container->addAction(action);
    return handle;
}

void QtMenuPort::applyText(int32_t item, const QString& text)
{
    Entry& entry = entries_[item];
    if (entry.action->isSeparator())
        return;
    // The tab puts the shortcut in its own column; a sub-menu's title gets the caption alone.
    entry.action->setText(entry.shortcutText.isEmpty() ? text : text + QLatin1Char('\t') + entry.shortcutText);
    if (entry.action->menu())
        entry.action->menu()->setTitle(text);
}

void QtMenuPort::RemoveChildren(int32_t parent)
{
    // Handles are collected first, because the recursion and erase below change entries_.
    std::vector<int32_t> children;
    for (const auto& [handle, entry] : entries_)
        if (entry.parent == parent)
            children.push_back(handle);
    for (int32_t child : children) {
        // Grandchildren are removed first, so their actions are gone before the sub-menu that
        // holds them.
        RemoveChildren(child);
        QAction* action = entries_[child].action;
        // deleteLater defers destroying the sub-menu until control returns to the event loop.
        if (QMenu* menu = action->menu())
            menu->deleteLater();
        delete action;
        entries_.erase(child);
    }
}

void QtMenuPort::SetCaption(int32_t item, const std::string& text)
{
    if (Action(item))
        applyText(item, caption(text));
}

void QtMenuPort::SetChecked(int32_t item, bool checked)
{
    if (QAction* action = Action(item)) {
        // Checkable only while ticked: an unticked checkable item shows an empty box.
        action->setCheckable(checked);
        action->setChecked(checked);
    }
}

void QtMenuPort::SetVisible(int32_t item, bool visible)
{
    if (QAction* action = Action(item))
        action->setVisible(visible);
}

void QtMenuPort::SetEnabled(int32_t item, bool enabled)
{
    if (QAction* action = Action(item))
        action->setEnabled(enabled);
}

void QtMenuPort::SetImageIndex(int32_t item, int32_t imageIndex)
{
    // An out-of-range index clears the icon.
    if (QAction* action = Action(item))
        action->setIcon(imageIndex >= 0 && imageIndex < images_.size() ? images_[imageIndex] : QIcon());
}
