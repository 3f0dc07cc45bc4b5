/*
 * Fills a QToolBar with buttons and separators, keeping each as a QAction under a handle from a
 * rising counter that Clear does not reset. Every insert puts the new action in front of those
 * present, so items appear in reverse order of insertion. After each insert, separators with no
 * button after them are hidden. The setters ignore unknown handles.
 */
#include "ui/QtToolBarPort.h"

#include "platform/TextCodec.h"

#include <QAction>
#include <QToolBar>

QtToolBarPort::QtToolBarPort(QToolBar* toolBar, QList<QIcon> images)
    : QObject(toolBar), toolBar_(toolBar), images_(std::move(images))
{
}

void QtToolBarPort::Clear()
{
    // Deleting a QAction also removes it from the tool bar; old handles stay unknown afterwards.
    for (auto& [handle, action] : actions_)
        delete action;
    actions_.clear();
}

QAction* QtToolBarPort::Action(int32_t button) const
{
    auto found = actions_.find(button);
    return found == actions_.end() ? nullptr : found->second;
}

void QtToolBarPort::insert(QAction* action)
{
    QList<QAction*> present = toolBar_->actions();
    // Each new action goes before the first one present, so the last one inserted ends up
    // leftmost.
    toolBar_->insertAction(present.isEmpty() ? nullptr : present.front(), action);
    hideTrailingSeparators();
}

int32_t QtToolBarPort::InsertButton(int32_t imageIndex, const std::string& hint)
{
    int32_t handle = next_++;
    // The trimmed hint serves as both the action text and its tool tip.
    QString text = platform::toQString(hint).trimmed();
    auto* action = new QAction(text, toolBar_);
    action->setToolTip(text);
    if (imageIndex >= 0 && imageIndex < images_.size())
        action->setIcon(images_[imageIndex]);
    connect(action, &QAction::triggered, this, [this, handle] {
        if (events_)
            events_->ToolButtonClicked(handle);
    });
    actions_[handle] = action;
    insert(action);
    return handle;
}

// Both arguments are ignored; a separator goes to the front like a button.
int32_t QtToolBarPort::InsertSeparator(int32_t, bool)
{
    int32_t handle = next_++;
    auto* action = new QAction(toolBar_);
    action->setSeparator(true);
    actions_[handle] = action;
    insert(action);
    return handle;
}

void QtToolBarPort::hideTrailingSeparators()
{
    bool buttonAfter = false;
    QList<QAction*> present = toolBar_->actions();
    // Walked from the end, a separator stays visible only if a button follows it. For example, in
    // [sep, A, sep] the last separator is hidden and the first is shown.
    for (auto it = present.rbegin(); it != present.rend(); ++it) {
        if ((*it)->isSeparator())
            (*it)->setVisible(buttonAfter);
        else
            buttonAfter = true;
    }
}

void QtToolBarPort::SetCheckStyle(int32_t button, bool check)
{
    if (QAction* action = Action(button))
        action->setCheckable(check);
}

void QtToolBarPort::SetPressed(int32_t button, bool pressed)
{
    if (QAction* action = Action(button))
        action->setChecked(pressed && action->isCheckable());
}

void QtToolBarPort::SetEnabled(int32_t button, bool enabled)
{
    if (QAction* action = Action(button))
        action->setEnabled(enabled);
}

void QtToolBarPort::SetImageIndex(int32_t button, int32_t imageIndex)
{
    // An out-of-range index clears the icon.
    if (QAction* action = Action(button))
        action->setIcon(imageIndex >= 0 && imageIndex < images_.size() ? images_[imageIndex] : QIcon());
}
