#pragma once

#include "markup/cmcToolBarPort.h"

#include <QIcon>
#include <QList>
#include <QObject>

#include <map>

class QAction;
class QToolBar;

// A toolbar filled by a cuiToolBar: icon buttons with their hints as tooltips, and separators.
// A separator with no button after it is left out of sight, so trailing separators of a
// definition leave no marks. Qt toolbars do not wrap; a wrapping separator shows as a plain one.
class QtToolBarPort final : public QObject, public cmcToolBarPort {
    Q_OBJECT
public:
    QtToolBarPort(QToolBar* toolBar, QList<QIcon> images);

    void SetEvents(cmcToolBarEvents* events) override { events_ = events; }
    void Clear() override;
    int32_t InsertButton(int32_t imageIndex, const std::string& hint) override;
    int32_t InsertSeparator(int32_t width, bool wrap) override;
    void SetAutoWrap(bool) override {}
    void SetCheckStyle(int32_t button, bool check) override;
    void SetPressed(int32_t button, bool pressed) override;
    void SetEnabled(int32_t button, bool enabled) override;
    void SetImageIndex(int32_t button, int32_t imageIndex) override;

    [[nodiscard]] QAction* Action(int32_t button) const;

private:
    void insert(QAction* action);
    void hideTrailingSeparators();

    QToolBar* toolBar_ = nullptr;
    QList<QIcon> images_;
    cmcToolBarEvents* events_ = nullptr;
    std::map<int32_t, QAction*> actions_;
    int32_t next_ = 0;
};
