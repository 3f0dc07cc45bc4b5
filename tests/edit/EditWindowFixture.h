#pragma once

#include "app/MainForm.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "cells/datCh.h"
#include "platform/Clock.h"
#include "platform/Timers.h"
#include "shell/indMain.h"
#include "tests/support/Responder.h"
#include "tests/support/Texts.h"

#include <QPoint>
#include <QString>
#include <gtest/gtest.h>

#include <memory>
#include <string>

class cuiFlector;
class cuiGrid;
class cuiSheet;

namespace edittest {

// The real main form on the offscreen platform with the program's cell logic, a new document
// for destination 1 and the message boxes answered by the responder; sheets are driven with
// real key and mouse events.
class EditWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void advance(int ms);
    // Shows a sheet call and gives its grid the keyboard.
    void show(const std::string& callText);
    [[nodiscard]] cuiGrid& grid() const;
    [[nodiscard]] cuiSheet& sheet() const;
    // The centre of the first selectable cell with this logic and argument, scrolled into view.
    QPoint at(int32_t logic, int32_t argument);
    void click(int32_t logic, int32_t argument);
    // Keys to whatever has the keyboard focus (the grid, its in-place editor or an open window).
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString& text);
    // The selection window that is open, or null.
    [[nodiscard]] static cuiFlector* openFlector();
    [[nodiscard]] datCh channel(int kind, int index) const;
    [[nodiscard]] cmcEeprom& image() const { return main_->CurrentImage(); }

    std::unique_ptr<testsupport::ScopedTexts> texts_;
    platform::ManualClock clock_;
    platform::ManualTimerService timers_{clock_};
    std::unique_ptr<cmcEvMan> events_;
    std::unique_ptr<indEnviron> environ_;
    std::unique_ptr<indMain> main_;
    std::unique_ptr<MainForm> form_;
    testsupport::Responder responder_;
};

} // namespace edittest
