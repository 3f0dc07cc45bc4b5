/*
 * Sets up, once per process, what every fuzz target relies on: a private temporary folder whose
 * subfolders become the XDG configuration and runtime locations, a manual clock with its timer
 * service installed as the platform's, an event manager, the English and help text stores, and a
 * message handler that answers boxes itself. After Setup, Advance drives the timers by hand,
 * TempPath names files in the folder, and Fail reports through the sanitizer and aborts, so every
 * broken promise ends the run as a crash the fuzzer records.
 */
#include "fuzz/FuzzSupport.h"

#include "base/cmcEvMan.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/Timers.h"
#include "text/cmcGTex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

namespace {
// A function-local static, so the folder is made on first use from either Setup or TempPath and is
// removed when the process exits.
QTemporaryDir& root()
{
    static QTemporaryDir dir;
    return dir;
}

// The clock starts at 1000 ms and moves only through Advance, so no timer fires on its own between
// calls.
platform::ManualClock g_clock{1000};
platform::ManualTimerService g_timers{g_clock};
} // namespace

void Setup()
{
    static bool done = false;
    // The fuzzer calls the target for every input; the environment and globals are installed only
    // on the first call.
    if (done)
        return;
    done = true;

    QString base = root().path();
    for (const char* sub : {"/config", "/system", "/runtime", "/files"})
        QDir().mkpath(base + sub);
    // The XDG runtime directory is expected to be owner-only (0700), which these three permissions
    // give.
    QFile::setPermissions(base + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (base + "/config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (base + "/system").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toUtf8());

    platform::setClock(&g_clock);
    platform::setTimers(&g_timers);
    static cmcEvMan events;
    SetEvMan(&events);

    static cmcGTex texts;
    static cmcHelpGTex help;
    platform::setTextEncoding(platform::TextEncoding::Windows1252);
    texts.AttachOverlay(kOverlayEnglish);
    help.AttachOverlay(kOverlayHelp);
    SetGTex(&texts);
    SetHelpGTex(&help);

    // Yes/No and Yes/No/Cancel boxes get Yes, all others Ok; only a stop icon leaves through the
    // FatalStop exception.
    platform::setMessageHandler([](const platform::MessageRequest& request) {
        if (request.icon == platform::Icon::Stop)
            throw FatalStop{request.text};
        return request.buttons == platform::Buttons::YesNo || request.buttons == platform::Buttons::YesNoCancel
                   ? platform::Answer::Yes
                   : platform::Answer::Ok;
    });
}

void Advance(int ms) { g_timers.advance(ms); }

void ExpectFatal(const FatalStop& stop, std::initializer_list<std::string_view> documented)
{
    // A plain prefix test: text "Ch No. Error 12" matches "Ch No. Error". With an empty list,
    // every stop fails.
    for (std::string_view prefix : documented)
        if (std::string_view(stop.text).substr(0, prefix.size()) == prefix)
            return;
    Fail("undocumented stop: " + stop.text);
}

std::string TempPath(const std::string& name) { return (root().path() + "/files/").toStdString() + name; }

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    // "wb" truncates the file, so an empty input leaves an empty file; fwrite is skipped for size
    // 0.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        Fail("cannot write " + path);
}

void Fail(const std::string& what)
{
    // Through the sanitizer's report channel, which stays open when the fuzzer closes stderr.
    __sanitizer_report_error_summary(("FUZZ FAILURE: " + what).c_str());
    std::abort();
}

} // namespace fuzzsupport
