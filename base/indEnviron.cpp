/*
 * Loads, defaults and saves the program's settings. The constructor takes the single-instance lock
 * and, only in the first instance, runs Load. Load reads the user store or falls back to
 * SetDefaults, then applies the command line and the language. The destructor saves when the
 * marker is valid and releases the lock. Destination and the two setup flags travel as one
 * check-coded number through PackEtcData and UnpackEtcData.
 */
#include "base/indEnviron.h"

#include "platform/InstanceLock.h"
#include "platform/SettingsStore.h"

#include <algorithm>
#include <cctype>

using platform::SettingsStore;

namespace {
constexpr uint32_t kDestinationShift = 11;
constexpr uint32_t kDestinationMask = 0x7F;
constexpr uint32_t kFccBit = 1u << 9;
constexpr uint32_t kRxBit = 1u << 1;
constexpr uint32_t kCheckShift = 4;
constexpr uint32_t kCheckMask = 0x7;

// Derives the three check bits stored with a packed value from its destination and both flags.
uint32_t checkCode(uint32_t destination, uint32_t fcc, uint32_t rx)
{
    uint32_t x = (destination & kDestinationMask) | (fcc << 7) | (rx << 8);
    // Mixes every data bit into the three check bits; 0 data does not give check 0.
    uint32_t h = (x * 0x9E3779B1u) ^ 0x5A5A5A5Au;
    return ((h >> 29) ^ (h >> 13) ^ 0x5) & kCheckMask;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
} // namespace

indEnviron::indEnviron(const std::string& mutexName, const std::string& /*registryKey*/,
                       std::vector<std::string> arguments, std::function<ScreenSize()> screenSize)
    : lock_(std::make_unique<platform::InstanceLock>(mutexName)), arguments_(std::move(arguments)),
      screenSize_(std::move(screenSize))
{
    firstInstance_ = lock_->isFirst();
    // A second instance loads nothing.
    if (!firstInstance_)
        return;
    Load();
    if (ValidMarker != kValidMarker) {
        // Defaults know no destination: setup must run again, or the defaults would be saved
        // as a valid setup at exit.
        SetDefaults();
        readCommandLine();
    }
}

indEnviron::~indEnviron()
{
    if (ValidMarker == kValidMarker)
        Save();
    lock_->release();
}

uint32_t indEnviron::PackEtcData(int destination, int fccInhibit, int rxExpansion)
{
    // Layout: destination in bits 11 to 17, the FCC flag at bit 9, the RX flag at bit 1 and the
    // check in bits 4 to 6. Destination 3 with FCC set gives 6144 | 512 plus the shifted check;
    // any non-zero flag counts as 1.
    uint32_t d = uint32_t(destination) & kDestinationMask;
    uint32_t f = fccInhibit ? 1 : 0;
    uint32_t r = rxExpansion ? 1 : 0;
    return (d << kDestinationShift) | (f ? kFccBit : 0) | (r ? kRxBit : 0) | (checkCode(d, f, r) << kCheckShift);
}

indEnviron::EtcData indEnviron::UnpackEtcData(uint32_t value)
{
    EtcData data;
    uint32_t d = (value >> kDestinationShift) & kDestinationMask;
    uint32_t f = (value & kFccBit) ? 1 : 0;
    uint32_t r = (value & kRxBit) ? 1 : 0;
    data.fccInhibit = int(f);
    data.rxExpansion = int(r);
    // A value that fails the check, or names no destination there is, leaves it at 16.
    if (value != PackEtcData(int(d), int(f), int(r)) || d >= uint32_t(kNoDestination))
        return data;
    data.destination = int(d);
    return data;
}

void indEnviron::SetDefaults()
{
    // Without a screen-size source, the bounds come from a zero-sized screen, which gives a 0 by 0
    // window at the origin.
    ScreenSize screen = screenSize_ ? screenSize_() : ScreenSize{};
    Language = 0;
    ValidMarker = kValidMarker;
    FontSizePercentage = 100;
    ToolbarVisible = 1;
    ComPort = 0;
    ComSpeedHigh = 0;
    CurrentDirectory.clear();
    WindowRect bounds = defaultBounds(screen);
    WindowLeft = bounds.left;
    WindowTop = bounds.top;
    WindowWidth = bounds.width;
    WindowHeight = bounds.height;
    SplitterPosition = 200;
    ModelType = 0;
    Destination = kNoDestination;
    RxExpansion = 0;
    FccInhibit = 0;
    AdjustmentMode = 0;
    BackupBeforeWrite = 1;
    VerifyAfterWrite = 1;
    Recent.Clear();
    setupNeeded_ = true;
}

void indEnviron::SetBackupOn(bool on)
{
    BackupBeforeWrite = on ? 1 : 0;
    // Turning a guard on also cancels its command-line suppression for this run; turning it off
    // leaves that suppression as it was.
    if (on)
        noBackupThisRun_ = false;
}

void indEnviron::SetVerifyOn(bool on)
{
    VerifyAfterWrite = on ? 1 : 0;
    if (on)
        noVerifyThisRun_ = false;
}

bool indEnviron::loadUserSettings()
{
    SettingsStore store(SettingsStore::Scope::User);
    bool any = false;
    for (const char* group : {"Global", "Recent File List", "View Option", "Window Position", "Setup"})
        any = any || store.hasGroup(group);
    // A store with none of the five groups counts as empty, and Load then uses the defaults.
    if (!any)
        return false;

    // Each value on its own: a missing, mistyped or out-of-range one takes its default and
    // costs nothing else.
    auto number = [&](const char* group, const char* name, int32_t fallback, auto valid) {
        std::optional<int32_t> v = store.readInt(group, name);
        return v && valid(*v) ? *v : fallback;
    };
    auto any32 = [](int32_t) { return true; };
    auto between = [](int32_t low, int32_t high) { return [=](int32_t v) { return v >= low && v <= high; }; };

    // The port and speed are read without a range check, then clamped into 0..256 and 0..1.
    ComPort = std::clamp(number("Global", "ComPort", 0, any32), 0, 256);
    ComSpeedHigh = std::clamp(number("Global", "ComSpeedHigh", 0, any32), 0, 1);
    CurrentDirectory = store.readString("Global", "Current Directory").value_or(std::string());

    // Empty values stand for no file (the list is written with them beyond its count).
    Recent.Clear();
    // Slots are read in stored order through AddToBack, so the order survives a round trip; of
    // case-insensitive duplicates, only the later one stays.
    for (int i = 0; i < 10; ++i)
        if (auto name = store.readString("Recent File List", "Recent" + std::to_string(i)); name && !name->empty())
            Recent.AddToBack(*name);

    FontSizePercentage = number("View Option", "FontSize Percentage", 100, [](int32_t v) {
        return std::find(kFontSizeChoices.begin(), kFontSizeChoices.end(), v) != kFontSizeChoices.end();
    });
    ToolbarVisible = number("View Option", "Toolbar Visible", 1, any32) != 0 ? 1 : 0;

    // Bounds beyond what any screen shows count as damaged; the defaults fit this screen.
    ScreenSize screen = screenSize_ ? screenSize_() : ScreenSize{};
    WindowRect fallback = defaultBounds(screen);
    auto coordinate = between(-kWindowExtentLimit, kWindowExtentLimit);
    auto extent = between(1, kWindowExtentLimit);
    WindowLeft = number("Window Position", "Left", fallback.left, coordinate);
    WindowTop = number("Window Position", "Top", fallback.top, coordinate);
    WindowWidth = number("Window Position", "Width", fallback.width, extent);
    WindowHeight = number("Window Position", "Height", fallback.height, extent);
    SplitterPosition = number("Window Position", "SplitterV", 200, between(0, kWindowExtentLimit));

    ModelType = 0; // the only model there is
    std::optional<int32_t> etc = store.readInt("Setup", "Etc Data");
    // A missing value leaves the defaults of EtcData, like a damaged one.
    EtcData unpacked = etc ? UnpackEtcData(uint32_t(*etc)) : EtcData{};
    Destination = int8_t(unpacked.destination);
    FccInhibit = uint8_t(unpacked.fccInhibit);
    RxExpansion = uint8_t(unpacked.rxExpansion);
    // A settings file without them keeps both guards on.
    if (auto backup = store.readInt("Clone", "BackupBeforeWrite"))
        BackupBeforeWrite = *backup ? 1 : 0;
    if (auto verify = store.readInt("Clone", "VerifyAfterWrite"))
        VerifyAfterWrite = *verify ? 1 : 0;
    ValidMarker = kValidMarker;
    return true;
}

indEnviron::WindowRect indEnviron::defaultBounds(const ScreenSize& screen)
{
    WindowRect r;
    // Example: a 1920 by 1080 screen gives 800 by 600 at left 560, top 144. A 640 by 480 screen
    // gives 576 by 432 at left 32, top 14.
    r.width = std::min(800, int(0.9 * screen.width));
    r.height = std::min(600, int(0.9 * screen.height));
    r.left = (screen.width - r.width) / 2;
    r.top = int(0.3 * (screen.height - r.height));
    return r;
}

void indEnviron::readCommandLine()
{
    for (const std::string& arg : arguments_) {
        // "/setup" matches in any case, "--setup" only exactly; the arguments can raise
        // setupNeeded_ but never clear it.
        if (lower(arg) == "/setup" || arg == "--setup")
            setupNeeded_ = true;
        if (arg == kAdjustmentText)
            AdjustmentMode = 1;
        if (arg == "--no-backup")
            noBackupThisRun_ = true;
        if (arg == "--no-verify")
            noVerifyThisRun_ = true;
    }
}

void indEnviron::loadLanguage()
{
    // The user's own choice first; the administrator's system file is the default for everyone.
    Language = 0;
    // A stored value other than 1 selects language 0. A scope without the value is skipped, and
    // with neither scope holding one the language stays 0.
    for (auto scope : {SettingsStore::Scope::User, SettingsStore::Scope::System}) {
        SettingsStore store(scope);
        if (auto v = store.readInt("", "Language")) {
            Language = (*v == 1) ? 1 : 0;
            break;
        }
    }
    // Remembering what was read lets Save tell a choice made in this run from an inherited one.
    languageRead_ = Language;
}

void indEnviron::Load()
{
    // Stored settings need setup only when they name no known destination; the command line, read
    // next, can still force it.
    if (loadUserSettings())
        setupNeeded_ = Destination >= kNoDestination;
    else
        SetDefaults();
    readCommandLine();
    loadLanguage();
}

void indEnviron::Save()
{
    SettingsStore store(SettingsStore::Scope::User);
    auto ok = [&] {
        // Each write runs only while all earlier ones succeeded, so the first failure skips every
        // later group. sync runs either way.
        return store.writeInt("Global", "BBT", ValidMarker) && store.writeInt("Global", "ComPort", ComPort) &&
               store.writeInt("Global", "ComSpeedHigh", ComSpeedHigh) &&
               store.writeString("Global", "Current Directory", CurrentDirectory);
    }();
    for (int i = 0; ok && i < 10; ++i)
        ok = store.writeString("Recent File List", "Recent" + std::to_string(i), Recent.Entry(i));
    ok = ok && store.writeInt("View Option", "FontSize Percentage", FontSizePercentage) &&
         store.writeInt("View Option", "Toolbar Visible", ToolbarVisible);
    ok = ok && store.writeInt("Window Position", "Left", WindowLeft) &&
         store.writeInt("Window Position", "Top", WindowTop) &&
         store.writeInt("Window Position", "Width", WindowWidth) &&
         store.writeInt("Window Position", "Height", WindowHeight) &&
         store.writeInt("Window Position", "SplitterV", SplitterPosition);
    ok = ok && store.writeInt("Setup", "ModelType", ModelType) &&
         store.writeInt("Setup", "Etc Data", int32_t(PackEtcData(Destination, FccInhibit, RxExpansion)));
    ok = ok && store.writeInt("Clone", "BackupBeforeWrite", BackupBeforeWrite) &&
         store.writeInt("Clone", "VerifyAfterWrite", VerifyAfterWrite);
    store.sync();

    // The system file belongs to the administrator. A language chosen in this run becomes the
    // user's own; an unchanged one stays where it came from, so a system default keeps applying.
    if (Language != languageRead_ && store.writeInt("", "Language", Language) && store.sync())
        languageRead_ = Language;
}
