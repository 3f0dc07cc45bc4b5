#pragma once

#include "base/cmcRecent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class InstanceLock;
}

// The program's settings for the whole run: loaded from the settings store by the first
// instance, held here where every part reads and changes them, and written back at
// destruction (only when the validity marker is set, that is only in the first instance).
// A second instance reads and writes nothing. Without any stored settings all are defaults;
// a missing, mistyped or out-of-range value takes its own default and the others are kept.
class indEnviron {
public:
    struct ScreenSize {
        int width = 1024;
        int height = 768;
    };

    static constexpr int32_t kValidMarker = 753951;
    static constexpr const char* kAdjustmentText = "UN-2431QyxmzwNenlc";
    static constexpr int kNoDestination = 16;
    // The View menu's font sizes; a stored size that is not one of them reads as 100.
    static constexpr std::array<int32_t, 5> kFontSizeChoices{60, 80, 100, 120, 150};
    // Stored window coordinates, sizes and the splitter position beyond this read as damaged.
    static constexpr int32_t kWindowExtentLimit = 32767;

    // The screen size is asked only when defaults are needed.
    indEnviron(const std::string& mutexName, const std::string& registryKey, std::vector<std::string> arguments,
               std::function<ScreenSize()> screenSize);
    ~indEnviron();
    indEnviron(const indEnviron&) = delete;
    indEnviron& operator=(const indEnviron&) = delete;

    [[nodiscard]] bool IsFirstInstance() const { return firstInstance_; }
    [[nodiscard]] bool SetupNeeded() const { return setupNeeded_; }
    // Initial Setup clears it once the receiver's destination is known.
    void SetSetupNeeded(bool needed) { setupNeeded_ = needed; }

    // The two guards of a clone write: the stored switch, unless "--no-backup" or
    // "--no-verify" turned it off for this run. Switching one on from the menu stores it and
    // lifts the command line's word.
    [[nodiscard]] bool BackupOn() const { return BackupBeforeWrite != 0 && !noBackupThisRun_; }
    [[nodiscard]] bool VerifyOn() const { return VerifyAfterWrite != 0 && !noVerifyThisRun_; }
    void SetBackupOn(bool on);
    void SetVerifyOn(bool on);

    // Every setting as on a first run: no destination is known, so setup is needed.
    void SetDefaults();
    void Load();
    void Save();

    // "Etc Data": destination in bits 11..17, FCC inhibit in bit 9, Rx expansion in bit 1 and a
    // check code in bits 4..6; every other bit 0. A value that fails the check, or holds a
    // destination above 15, unpacks to destination 16.
    [[nodiscard]] static uint32_t PackEtcData(int destination, int fccInhibit, int rxExpansion);
    struct EtcData {
        int destination = kNoDestination;
        int fccInhibit = 0;
        int rxExpansion = 0;
    };
    [[nodiscard]] static EtcData UnpackEtcData(uint32_t value);

    // Settings, read and changed directly by the parts that own them.
    int8_t Language = 0;
    int32_t ValidMarker = 0;
    int32_t FontSizePercentage = 100;
    int32_t ToolbarVisible = 1;
    int32_t ComPort = 0;
    int32_t ComSpeedHigh = 0;
    std::string CurrentDirectory;
    int32_t WindowLeft = 0;
    int32_t WindowTop = 0;
    int32_t WindowWidth = 800;
    int32_t WindowHeight = 600;
    int32_t SplitterPosition = 200;
    int8_t ModelType = 0;
    // 16 while no receiver's destination is known.
    int8_t Destination = kNoDestination;
    uint8_t RxExpansion = 0;
    uint8_t FccInhibit = 0;
    int32_t AdjustmentMode = 0;
    int32_t BackupBeforeWrite = 1;
    int32_t VerifyAfterWrite = 1;
    cmcRecent Recent{10};

private:
    struct WindowRect {
        int32_t left = 0, top = 0, width = 0, height = 0;
    };
    [[nodiscard]] static WindowRect defaultBounds(const ScreenSize& screen);
    // False when no settings are stored at all.
    bool loadUserSettings();
    void readCommandLine();
    void loadLanguage();

    std::unique_ptr<platform::InstanceLock> lock_;
    std::vector<std::string> arguments_;
    std::function<ScreenSize()> screenSize_;
    int8_t languageRead_ = 0; // the language found at start, to write back only a change
    bool firstInstance_ = false;
    bool setupNeeded_ = false;
    bool noBackupThisRun_ = false;
    bool noVerifyThisRun_ = false;
};
