/*
 * Builds a real main window for GUI tests and drives it with manual time, so timers fire only when
 * advance is called. SetUp installs the clock, timers, event manager and environment as
 * process-wide globals before it builds indMain and the form. TearDown clears them in reverse
 * order. The helpers find cells by logic and argument, select them, and send real mouse and key
 * events to the grid, its in-place editor or an open flector. They pump the event loop after each
 * event, so its effects are visible when the call returns. channel reads a record back out of the
 * current image for assertions.
 */
#include "tests/edit/EditWindowFixture.h"

#include "base/Environ.h"
#include "cells/indActiveCell.h"
#include "markup/cuiSheet.h"
#include "tests/support/TempSettings.h"
#include "ui/cuiFlector.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheetPanel.h"

#include <QApplication>
#include <QTest>

namespace edittest {

void EditWindow::SetUp()
{
    texts_ = std::make_unique<testsupport::ScopedTexts>();
    // Runs before the environment is constructed, so anything it clears is gone before the code
    // below reads it.
    testsupport::ClearSettings();
    // The manual clock and timers go in before anything that could start a timer. From then on a
    // timer fires only through advance.
    platform::setClock(&clock_);
    platform::setTimers(&timers_);
    events_ = std::make_unique<cmcEvMan>();
    SetEvMan(events_.get());
    // The lambda pins the reported screen size at 1024x768, which leaves room for the 1000x700
    // form.
    environ_ = std::make_unique<indEnviron>("Ferx Pelrun Edit Test", "", std::vector<std::string>{},
                                            [] { return indEnviron::ScreenSize{1024, 768}; });
    SetEnviron(environ_.get());
    // channel() later reads its records for this same destination.
    environ_->Destination = 1;
    main_ = std::make_unique<indMain>();
    InstallProgramActiveCell(*environ_);
    form_ = std::make_unique<MainForm>(*environ_, main_.get());
    form_->resize(1000, 700);
    form_->show();
    QApplication::setActiveWindow(form_.get());
    // Lets 60 ms of manual time pass and pumps events, so startup timers settle before a test body
    // runs.
    advance(60);
}

void EditWindow::TearDown()
{
    // An open flector is deleted before the form and main that it was opened from are destroyed.
    if (cuiFlector* flector = openFlector())
        delete flector;
    // Teardown runs in reverse order of SetUp: the form goes before main, and each global is reset
    // before the object it pointed to is freed.
    form_.reset();
    main_.reset();
    SetActiveCellFactory({});
    environ_->ValidMarker = 0; // keep the test's settings out of the store
    SetEnviron(nullptr);
    environ_.reset();
    SetEvMan(nullptr);
    events_.reset();
    platform::setTimers(nullptr);
    platform::setClock(nullptr);
}

void EditWindow::advance(int ms)
{
    timers_.advance(ms);
    // Moving the manual timers fires any that are due. processEvents then delivers what they
    // posted.
    QCoreApplication::processEvents();
}

void EditWindow::show(const std::string& callText)
{
    // As the tree shows it, so that tree and sheet agree.
    events_->Send(26, callText);
    // Waits past the tree's change delay plus a 60 ms margin, so the tree's reaction to the event
    // has finished before the current sheet is checked.
    advance(main_->TreeChangeDelay() + 60);
    // Falls back to ShowSheet when no sheet is current or the tree showed a different call.
    if (!main_->CurrentSheet() || main_->CurrentSheet()->CallText() != callText) {
        main_->ShowSheet(callText);
        advance(60);
    }
    // Reactivates the form and focuses the grid, so the next key() lands on the grid.
    QApplication::setActiveWindow(form_.get());
    grid().setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
}

// Dereferences without a check, so it is only valid once a sheet panel and a current sheet exist.
cuiGrid& EditWindow::grid() const { return *form_->SheetPanel()->Grid(); }

cuiSheet& EditWindow::sheet() const { return *main_->CurrentSheet(); }

QPoint EditWindow::at(int32_t logic, int32_t argument)
{
    cuiSheet& s = sheet();
    // Scans row by row, so the first match found is the topmost one, and the leftmost within that
    // row.
    for (int32_t r = 0; r < s.RowCount(); ++r)
        for (int32_t c = 0; c < s.ColCount(); ++c) {
            const cmcCellObj& cell = s.CellAt(c, r);
            if (cell.Selectable() && cell.logic == logic && cell.argument == argument) {
                s.SelectCell(c, r);
                // Lets the grid react to the selection before its cell geometry is read.
                QCoreApplication::processEvents();
                cmcRect rect = grid().CellRect(c, r);
                // Gives the centre in viewport coordinates. For example, left 100, right 180, top
                // 20 and bottom 40 give the point (140, 30).
                return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
            }
        }
    // A missing cell is a non-fatal failure. The call returns (0,0), so a click still goes to the
    // viewport origin.
    ADD_FAILURE() << "no cell " << logic << "[" << argument << "] on the sheet " << s.SheetKey() << " "
                  << s.RowCount() << "x" << s.ColCount();
    return {};
}

void EditWindow::click(int32_t logic, int32_t argument)
{
    QPoint point = at(logic, argument);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, point);
    QCoreApplication::processEvents();
}

void EditWindow::key(int qtKey, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    // An open flector takes the key even when focus sits elsewhere.
    if (cuiFlector* flector = openFlector())
        target = flector->Panel().Grid();
    QTest::keyClick(target ? target : &grid(), Qt::Key(qtKey), modifiers);
    QCoreApplication::processEvents();
}

void EditWindow::type(const QString& text)
{
    // Sends one character at a time and re-reads the focus for each. The first character may open
    // an editor, and the rest must then go to that editor.
    for (QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClicks(target ? target : &grid(), QString(c));
    }
    QCoreApplication::processEvents();
}

cuiFlector* EditWindow::openFlector()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* flector = qobject_cast<cuiFlector*>(widget); flector && flector->isVisible())
            return flector;
    return nullptr;
}

datCh EditWindow::channel(int kind, int index) const
{
    // Builds a fresh record over the current image, returned by value. A read made after a later
    // edit needs a new call.
    datCh record(main_->CurrentImage(), environ_->Destination);
    record.Load(kind, index);
    return record;
}

} // namespace edittest
