#pragma once

#include "cells/cmcMainOps.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The main window's operations for a document without a window (pelrun-cli, tests): it holds
// the image it is given, the defaults image (the document itself when none is given) and a
// real one-record clipboard; no command is available, sheet calls, editor windows and
// after-edit notices are only counted.
class cmcStandaloneOps final : public cmcMainOps {
public:
    explicit cmcStandaloneOps(cmcEeprom& image, cmcEeprom* defaults = nullptr)
        : image_(image), defaults_(defaults ? *defaults : image)
    {
    }

    [[nodiscard]] cmcEeprom& CurrentImage() override { return image_; }
    [[nodiscard]] cmcEeprom& DefaultImage() override { return defaults_; }
    bool OpenEditorWindow(const cmcEditorWindowRequest& request) override
    {
        windows.push_back(request);
        windows.back().edited = nullptr;
        return false;
    }
    [[nodiscard]] bool IsAvailable(Command) const override { return false; }
    void Run(Command, int32_t) override {}
    void ShowSheet(const std::string& callText) override { shownSheets.push_back(callText); }
    [[nodiscard]] bool CurrentSheetPrintable() const override { return false; }
    void ModifiedCheck() override { ++modifiedChecks; }
    void ScheduleWarningRefresh() override { ++warningRefreshes; }

    void PutRecord(int kind, const uint8_t* record) override;
    bool GetRecord(int kind, uint8_t* record) const override;
    [[nodiscard]] bool HasRecord(int kind) const override { return hasRecord_ && kind_ == kind; }

    std::vector<std::string> shownSheets;
    std::vector<cmcEditorWindowRequest> windows;
    int modifiedChecks = 0;
    int warningRefreshes = 0;

private:
    cmcEeprom& image_;
    cmcEeprom& defaults_;
    bool hasRecord_ = false;
    int kind_ = 0;
    std::array<uint8_t, 108> record_{};
};
