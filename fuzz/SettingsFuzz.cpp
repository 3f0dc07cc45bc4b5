// Fuzz target: starting with a settings file of any content. The input is the user's settings
// file; the settings are loaded as at start, must lie within their documented ranges, are
// written back as at exit, and must load again unchanged. (Whether setup is needed is not
// compared: without any stored settings the defaults hold destination 0, which is written at
// exit and known at the next start.)
#include "fuzz/FuzzSupport.h"

#include "base/indEnviron.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const indEnviron::ScreenSize kScreen{1280, 800};

struct Loaded {
    int32_t values[13] = {};
    std::string folder;
    std::vector<std::string> recent;

    bool operator==(const Loaded&) const = default;
};

Loaded snapshot(const indEnviron& e)
{
    Loaded l;
    int32_t values[] = {e.Language,        e.FontSizePercentage, e.ToolbarVisible, e.ComPort, e.ComSpeedHigh,
                        e.WindowLeft,      e.WindowTop,          e.WindowWidth,    e.WindowHeight,
                        e.SplitterPosition, e.Destination,        e.RxExpansion,    e.FccInhibit};
    std::copy(std::begin(values), std::end(values), l.values);
    l.folder = e.CurrentDirectory;
    for (int i = 0; i < e.Recent.Count(); ++i)
        l.recent.push_back(e.Recent.Entry(i));
    return l;
}

void checkRanges(const indEnviron& e)
{
    auto expect = [](bool ok, const char* what) {
        if (!ok)
            fuzzsupport::Fail(std::string("loaded settings out of range: ") + what);
    };
    const auto& sizes = indEnviron::kFontSizeChoices;
    expect(e.ValidMarker == indEnviron::kValidMarker, "validity marker");
    expect(e.Language == 0 || e.Language == 1, "language");
    expect(std::find(sizes.begin(), sizes.end(), e.FontSizePercentage) != sizes.end(), "font size");
    expect(e.ToolbarVisible == 0 || e.ToolbarVisible == 1, "toolbar");
    expect(e.ComPort >= 0 && e.ComPort <= 256, "COM port");
    expect(e.ComSpeedHigh == 0 || e.ComSpeedHigh == 1, "speed");
    expect(e.WindowWidth >= 1 && e.WindowHeight >= 1, "window size");
    expect(std::abs(e.WindowLeft) <= indEnviron::kWindowExtentLimit &&
               std::abs(e.WindowTop) <= indEnviron::kWindowExtentLimit &&
               e.WindowWidth <= indEnviron::kWindowExtentLimit && e.WindowHeight <= indEnviron::kWindowExtentLimit,
           "window bounds");
    expect(e.SplitterPosition >= 0 && e.SplitterPosition <= indEnviron::kWindowExtentLimit, "splitter");
    expect(e.Destination >= 0 && e.Destination <= indEnviron::kNoDestination, "destination");
    expect(e.Destination < indEnviron::kNoDestination || e.SetupNeeded(), "setup without a destination");
    expect(e.Recent.Count() <= 10, "recent count");
    for (int i = 0; i < e.Recent.Count(); ++i)
        expect(!e.Recent.Entry(i).empty(), "an empty recent entry");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Setup();
    static const std::string file = platform::SettingsStore(platform::SettingsStore::Scope::User).fileName();
    static const bool folder = QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath());
    (void)folder;
    fuzzsupport::WriteFile(file, data, size);
    // The settings library rereads a file only when its size or time changed; every input gets
    // a time of its own.
    static time_t stamp = 1000000000;
    struct timespec times[2] = {{++stamp, 0}, {stamp, 0}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);

    Loaded first;
    {
        indEnviron environ("Pelrun fuzz", "", {}, [] { return kScreen; });
        if (!environ.IsFirstInstance())
            fuzzsupport::Fail("the instance lock was not released");
        checkRanges(environ);
        first = snapshot(environ);
    }
    indEnviron again("Pelrun fuzz", "", {}, [] { return kScreen; });
    if (!(snapshot(again) == first))
        fuzzsupport::Fail("settings written at exit load back differently");
    return 0;
}
