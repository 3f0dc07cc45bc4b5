/*
 * Sets up and tears down a desktop test against a scripted receiver, driving everything from a
 * manual clock and manual timers. SetUp installs the texts, wipes the settings and the data
 * folder, and installs the clock, timers, an event manager and an environment. It also installs a
 * serial device maker that creates a ScriptedDevice with a FakeReceiver on it, and only then
 * creates the main object and form. TearDown releases these roughly in reverse. The helpers
 * advance time while pumping Qt events, walk the menu tree by child indexes, and read back the
 * message boxes and the command bytes the device received.
 */
#include "tests/support/DesktopWithReceiver.h"

#include "base/Environ.h"
#include "cells/indActiveCell.h"
#include "markup/cuiMenu.h"
#include "platform/DataFolder.h"
#include "platform/SerialDevice.h"
#include "tests/support/TempSettings.h"
#include "ui/QtMenuPort.h"

#include <QCoreApplication>
#include <QDir>

#include <cstring>

namespace testsupport {

namespace {
// Sixteen bytes that SetUp copies into the fake receiver's memory.
const char kSignature[] = "FerxCloneFormat3";
}

void DesktopWithReceiver::SetUp()
{
    texts_ = std::make_unique<ScopedTexts>(japanese_ ? ScopedTexts::Language::Japanese : ScopedTexts::Language::English);
    ClearSettings();
    QDir(QString::fromStdString(platform::dataFolder())).removeRecursively();
    platform::setClock(&clock_);
    platform::setTimers(&timers_);
    events_ = std::make_unique<cmcEvMan>();
    SetEvMan(events_.get());
    environ_ = std::make_unique<indEnviron>(programName_, "", std::vector<std::string>{},
                                            [] { return indEnviron::ScreenSize{1280, 800}; });
    SetEnviron(environ_.get());
    environ_->Destination = 2;
    environ_->ComPort = 3;
    environ_->Language = japanese_ ? 1 : 0;
    if (!currentDirectory_.empty())
        environ_->CurrentDirectory = currentDirectory_;
    // The maker runs whenever the program opens a device. Each call keeps a raw pointer to the new
    // device, while the device itself goes to the caller. It also replaces the receiver, which
    // stores writes, gets the signature and is passed to PrepareReceiver.
    platform::setSerialDeviceMaker([this] {
        auto device = std::make_unique<clonetest::ScriptedDevice>();
        device_ = device.get();
        receiver_ = std::make_unique<clonetest::FakeReceiver>(*device_);
        receiver_->storeWrites = true;
        std::memcpy(receiver_->memory.data() + 0x7730, kSignature, 16);
        PrepareReceiver(*receiver_);
        return device;
    });
    main_ = std::make_unique<indMain>();
    InstallProgramActiveCell(*environ_, [this] { return main_->ReceiverComment(); });
    form_ = std::make_unique<MainForm>(*environ_, main_.get());
    if (fileDialogs_)
        main_->SetFileDialogs(fileDialogs_);
    if (showForm_)
        form_->show();
    // Gives the freshly created objects 60 ms of timer steps and event processing.
    advance(60);
}

void DesktopWithReceiver::TearDown()
{
    form_.reset();
    main_.reset();
    platform::setSerialDeviceMaker({});
    SetActiveCellFactory({});
    environ_->ValidMarker = 0; // keep the test's settings out of the store
    SetEnviron(nullptr);
    environ_.reset();
    SetEvMan(nullptr);
    events_.reset();
    platform::setTimers(nullptr);
    platform::setClock(nullptr);
    QDir(QString::fromStdString(platform::dataFolder())).removeRecursively();
}

// Steps the timers 1 ms at a time and processes Qt events every tenth step and once at the end.
// For example, advance(60) processes events at steps 0, 10 through 50, and once more after the
// loop.
void DesktopWithReceiver::advance(int ms)
{
    for (int i = 0; i < ms; ++i) {
        timers_.advance(1);
        if (i % 10 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

void DesktopWithReceiver::runClone()
{
    // Steps at most 60000 ms while the clone is busy, then 100 ms more so the work that follows
    // can finish.
    for (int i = 0; i < 60000 && main_->CloneManager().IsBusy(); ++i) {
        timers_.advance(1);
        if (i % 10 == 0)
            QCoreApplication::processEvents();
    }
    advance(100);
}

// Each number in path picks a child by position, starting from the root. at() throws for an index
// that does not exist.
QAction* DesktopWithReceiver::menuAction(std::initializer_list<int> path)
{
    int32_t at = cmcMenuPort::kRoot;
    for (int i : path)
        at = main_->Menu()->Children(at).at(size_t(i));
    return form_->MenuPort()->Action(at);
}

void DesktopWithReceiver::choose(std::initializer_list<int> path)
{
    QAction* action = menuAction(path);
    // The ASSERT returns from this function before a disabled action can be triggered.
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
}

std::vector<std::string> DesktopWithReceiver::boxTexts() const
{
    std::vector<std::string> out;
    for (const platform::MessageRequest& box : responder_.Boxes())
        out.push_back(box.text);
    return out;
}

// Takes byte 4 of each frame as its command, or 0 when the frame has four bytes or fewer. Only
// runs of 0xE4 are collapsed: E4, E4, 10, E4 gives E4, 10, E4.
std::vector<uint8_t> DesktopWithReceiver::commands() const
{
    std::vector<uint8_t> out;
    for (const auto& f : device_->frames) {
        uint8_t command = f.bytes.size() > 4 ? f.bytes[4] : 0;
        if (out.empty() || out.back() != command || command != 0xE4)
            out.push_back(command);
    }
    return out;
}

} // namespace testsupport
