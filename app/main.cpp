// The desktop program: builds the long-lived objects in order, lets a second instance leave at
// once, shows the main form and runs the event loop. A clone data file named on the command line
// (as opening one from a file manager passes it) is opened at start. Development switches: "--sheet CALLTEXT"
// shows one sheet alone; "--screenshot FILE" saves that window, or the main window (with the
// tree node of "--select CALLTEXT" chosen), as a PNG and ends.
#include "app/InitialSetupForm.h"
#include "app/MainForm.h"
#include "app/SheetWindow.h"
#include "app/Singletons.h"
#include "cells/indBankIndex.h"
#include "image/CloneMap.h"
#include "platform/Fatal.h"
#include "platform/InstanceChannel.h"
#include "platform/MessageBox.h"
#include "platform/QtMessageBox.h"
#include "platform/TerminationRequest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cctype>

namespace {

// The first argument that is neither a switch, nor a switch's value, nor the adjustment text.
std::string documentArgument(const std::vector<std::string>& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--sheet" || a == "--screenshot" || a == "--open" || a == "--select") {
            ++i;
            continue;
        }
        std::string lower = a;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (a.empty() || a[0] == '-' || lower == "/setup" || a == indEnviron::kAdjustmentText)
            continue;
        return a;
    }
    return {};
}

} // namespace

#include <functional>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::setProgramName(argc > 0 ? argv[0] : "pelrun");
    // Listen from the start, so that a request arriving while the window is being built is
    // still answered by a proper close once the event loop runs.
    std::function<void()> onTerminate = [] { QCoreApplication::quit(); };
    platform::onTerminationRequest([&onTerminate] { onTerminate(); });

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    SheetWindow::Options sheetOptions = SheetWindow::ParseArguments(arguments);
    std::string document = documentArgument(arguments);
    if (document.empty() && sheetOptions.callText.empty())
        document = sheetOptions.openFile;
    Singletons singletons(std::move(arguments), [] {
        QScreen* screen = QGuiApplication::primaryScreen();
        QSize size = screen ? screen->size() : QSize(1024, 768);
        return indEnviron::ScreenSize{size.width(), size.height()};
    });
    // A second copy hands its document to the running one (which comes to the front) and leaves:
    // no window, no settings read or written.
    if (!singletons.environ().IsFirstInstance()) {
        platform::InstanceRequest request;
        if (!document.empty())
            request = QFile::encodeName(QFileInfo(QFile::decodeName(document.c_str())).absoluteFilePath()).toStdString();
        platform::handToFirstInstance(Singletons::kInstanceName, request);
        return 0;
    }
    // Listening from the start, so that a second copy started meanwhile is not turned away;
    // what it asks for waits until the main window is there.
    std::function<void(const platform::InstanceRequest&)> takeRequest;
    std::vector<platform::InstanceRequest> early;
    platform::InstanceListener listener(Singletons::kInstanceName, [&](const platform::InstanceRequest& request) {
        if (takeRequest)
            takeRequest(request);
        else
            early.push_back(request);
    });

    singletons.CreateMain();
    int status = 0;
    if (!sheetOptions.callText.empty()) {
        if (std::string problem = SheetWindow::CheckCall(sheetOptions.callText); !problem.empty()) {
            platform::showMessage(problem, GText("GI_Sys_AppTitle"), platform::Icon::Exclamation);
            singletons.DestroyMain();
            return 2;
        }
        if (!sheetOptions.openFile.empty()) {
            if (clonemap::ReadChecked(sheetOptions.openFile, Main().CurrentImage()) != 0) {
                singletons.DestroyMain();
                return 1;
            }
            RebuildBankIndex(Main().CurrentImage());
        }
        SheetWindow window(sheetOptions.callText, singletons.environ().FontSizePercentage);
        platform::installQtMessageBoxes([&window] { return &window; });
        if (!sheetOptions.screenshot.empty()) {
            status = window.SaveScreenshot(sheetOptions.screenshot) ? 0 : 1;
        } else {
            window.show();
            status = app.exec();
        }
        platform::setMessageHandler({});
    } else {
        MainForm form(singletons.environ(), &Main());
        platform::installQtMessageBoxes([&form] { return &form; });
        // Closed like a user closes it; dialogs still open (the clone information) go with it.
        onTerminate = [&form] {
            if (form.close())
                QCoreApplication::quit();
        };
        takeRequest = [&form](const platform::InstanceRequest& request) { form.TakeRequestFromAnotherCopy(request); };
        for (const platform::InstanceRequest& request : early)
            takeRequest(request);
        if (!sheetOptions.screenshot.empty()) {
            // Development switch: the window with the sheet of a tree node, as a picture.
            form.show();
            if (!document.empty())
                Main().Open(document);
            if (!sheetOptions.select.empty())
                EvMan().Send(26, sheetOptions.select);
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 600)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            status = form.SaveScreenshot(QString::fromStdString(sheetOptions.screenshot)) ? 0 : 1;
            form.close();
        } else if (singletons.environ().SetupNeeded()) {
            // Initial Setup comes instead of the main form and shows it when it closes; a file
            // named on the command line opens after it.
            QPointer<InitialSetupForm> setup = new InitialSetupForm(&form, Main().CloneManager());
            QObject::connect(setup, &InitialSetupForm::setupClosed, &form, [document] {
                if (!document.empty())
                    Main().Open(document);
            });
            // Asked to end while it shows: as Cancel, then the main form closes as usual.
            onTerminate = [&form, setup] {
                if (setup)
                    setup->reject();
                if (form.close())
                    QCoreApplication::quit();
            };
            setup->show();
            status = app.exec();
        } else {
            form.show();
            if (!document.empty())
                Main().Open(document);
            status = app.exec();
        }
        takeRequest = nullptr;
        platform::setMessageHandler({});
        onTerminate = [] { QCoreApplication::quit(); };
    }
    singletons.DestroyMain();
    return status;
}
