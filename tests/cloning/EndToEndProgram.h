#pragma once

// What the end-to-end tests share: the desktop program's objects (settings, event manager, main
// object, main form) set up as the program does, on a COM port that the simulator names, and a
// way to run pelrun-cli.
#include "app/MainForm.h"
#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "cells/indActiveCell.h"
#include "platform/DataFolder.h"
#include "shell/indMain.h"
#include "tests/support/Responder.h"
#include "tests/support/TempSettings.h"
#include "tests/support/Texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace endtoend {

class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture(std::string application, int port) : application_(std::move(application)), port_(port) {}

    void SetUp() override
    {
        testsupport::ClearSettings();
        QDir(QString::fromStdString(platform::dataFolder())).removeRecursively();
        events_ = std::make_unique<cmcEvMan>();
        SetEvMan(events_.get());
        environ_ = std::make_unique<indEnviron>(application_, "", std::vector<std::string>{},
                                                [] { return indEnviron::ScreenSize{1280, 800}; });
        SetEnviron(environ_.get());
        environ_->Destination = 2;
        environ_->ComPort = port_;
    }
    void TearDown() override
    {
        form_.reset();
        main_.reset();
        SetActiveCellFactory({});
        environ_->ValidMarker = 0; // keep the test's settings out of the store
        SetEnviron(nullptr);
        environ_.reset();
        SetEvMan(nullptr);
        events_.reset();
        QDir(QString::fromStdString(platform::dataFolder())).removeRecursively();
    }

    // The desktop program, once the simulator has named its terminal in the settings.
    void StartProgram()
    {
        main_ = std::make_unique<indMain>();
        InstallProgramActiveCell(*environ_, [this] { return main_->ReceiverComment(); });
        form_ = std::make_unique<MainForm>(*environ_, main_.get());
        form_->show();
        QCoreApplication::processEvents();
    }

    std::string lastText() const { return responder_.Boxes().empty() ? "" : responder_.Boxes().back().text; }

    testsupport::ScopedTexts texts_;
    testsupport::Responder responder_;
    std::unique_ptr<cmcEvMan> events_;
    std::unique_ptr<indEnviron> environ_;
    std::unique_ptr<indMain> main_;
    std::unique_ptr<MainForm> form_;

private:
    std::string application_;
    int port_;
};

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline CliRun Cli(const QStringList& args)
{
    const char* bin = std::getenv("PELRUN_BIN");
    QProcess process;
    process.start(QString(bin ? bin : "bin") + "/pelrun-cli", args);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

} // namespace endtoend
