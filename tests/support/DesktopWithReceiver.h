#pragma once

#include "app/MainForm.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "platform/Clock.h"
#include "platform/Timers.h"
#include "shell/cmcFileDialogs.h"
#include "shell/indMain.h"
#include "tests/clone/FakeReceiver.h"
#include "tests/clone/ScriptedDevice.h"
#include "tests/support/Responder.h"
#include "tests/support/Texts.h"

#include <QAction>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The real main form on the offscreen platform with a scripted receiver behind the serial
// port, the manual clock and timers, message boxes answered by the responder. Each test
// program's settings stay out of the store and its data folder is emptied before and after.
class DesktopWithReceiver : public ::testing::Test {
protected:
    explicit DesktopWithReceiver(std::string programName) : programName_(std::move(programName)) {}

    void SetUp() override;
    void TearDown() override;

    // The receiver as it answers once the serial port is opened; it already keeps what is
    // written and carries the clone format signature.
    virtual void PrepareReceiver(clonetest::FakeReceiver&) {}

    // Runs the timers millisecond by millisecond, letting Qt handle its events on the way.
    void advance(int ms);
    // Until the clone manager is idle again.
    void runClone();

    // The menu entry at these indices from the menu bar down.
    QAction* menuAction(std::initializer_list<int> path);
    void choose(std::initializer_list<int> path);

    [[nodiscard]] std::vector<std::string> boxTexts() const;
    // The command byte of each frame sent, a run of 0xE4 frames counted once.
    [[nodiscard]] std::vector<uint8_t> commands() const;

    bool japanese_ = false;
    bool showForm_ = true;
    std::string currentDirectory_;          // none: the settings' own
    cmcFileDialogs* fileDialogs_ = nullptr; // none: the program's own
    std::unique_ptr<ScopedTexts> texts_;
    Responder responder_;
    platform::ManualClock clock_;
    platform::ManualTimerService timers_{clock_};
    std::unique_ptr<cmcEvMan> events_;
    std::unique_ptr<indEnviron> environ_;
    clonetest::ScriptedDevice* device_ = nullptr;
    std::unique_ptr<clonetest::FakeReceiver> receiver_;
    std::unique_ptr<indMain> main_;
    std::unique_ptr<MainForm> form_;

private:
    std::string programName_;
};

} // namespace testsupport
