#pragma once

#include "cells/indDestination.h"
#include "clone/indMemoryClone.h"
#include "image/ReceiverModel.h"
#include "shell/cuiMain.h"
#include "shell/indVoiceCommands.h"

#include <cstdint>
#include <string>
#include <vector>

class cmcEvMan;

// The receiver's main object: the main window controller with the receiver's model constants,
// its new-document image, its sheet kinds, its name on the tree and its bank captions. It runs
// the memory clone commands of the Clone menu, Initial Setup's information exchange included,
// and keeps the receiver information they read. It holds the voice memory and runs the commands
// of the Voice menu.
class indMain : public cuiMain, private indMemoryCloneHost {
public:
    static constexpr uint8_t kEvReceiverOptions = 30;
    static constexpr uint8_t kEvNewForDestination = 31;
    static constexpr uint8_t kEvSetupInformation = 33;

    static constexpr size_t kImageSize = receiver::kImageSize;
    static constexpr size_t kRequiredImageSize = receiver::kRequiredImageSize;
    static constexpr uint32_t kMapLastAddress = receiver::kMapLastAddress;
    static constexpr uint32_t kModelCode = receiver::kModelCode;
    static constexpr uint32_t kModelSubCode = receiver::kModelSubCode;
    static constexpr int kBankCount = 26;
    static constexpr int kFirstBankItem = 3; // tree item number of bank A

    indMain();
    ~indMain() override;

    void InitConstants() override;
    // The destination fix-up for the stored destination, then event 27.
    void ApplyDestination(cmcEeprom& image) override;
    // The help context of a cell from the help-topic store: its topic in the topic block of the
    // language and sheet kind (auto-write and TV rows have their own), then the number of the
    // last line naming that topic in the context block; 0 when nothing matches.
    [[nodiscard]] int32_t HelpContext(const cmcCellObj& cell) override;

    uint32_t MapLastAddress = 0;
    uint32_t ModelCode = 0;
    uint32_t ModelSubCode = 0;

    // The destination and its two flags as the settings store holds them ("Etc Data"), read
    // without the settings object; none (16) when nothing valid is stored.
    [[nodiscard]] static indDestination StoredDestination();
    // Open's read without a window, as pelrun-cli loads a file: the checked read (header, data
    // lines, format tag, coverage), then the destination fix-up against the new-document image
    // of the destination. Returns the file's result code; on failure the message has been shown
    // and the image is unchanged.
    static int LoadCloneFile(const std::string& fileName, cmcEeprom& image, const indDestination& destination,
                             cmcEvMan* events);
    // The caption the tree shows for the node of a sheet call: a bank's node carries the bank's
    // name from the image, the others their caption from "GI_Tree_Main", without surrounding
    // spaces. Empty when no node calls that sheet.
    [[nodiscard]] static std::string TreeCaption(const std::string& callText, const cmcEeprom& image);
    // The sheet call of every node of "GI_Tree_Main" in tree order, the nodes of collapsed
    // branches included, empty for a node that calls no sheet: what printing all sheets walks.
    [[nodiscard]] static std::vector<std::string> TreeSheetCalls();

    [[nodiscard]] indMemoryClone& MemoryClone() { return memoryClone_; }
    [[nodiscard]] indVoiceCommands& Voice() { return voice_; }
    // The comment of the receiver information last read; empty before any.
    [[nodiscard]] std::string ReceiverComment() const;

protected:
    void OnEvent(const cmcEvent& event) override;
    void BuildNewDocument(cmcEeprom& image) override;
    [[nodiscard]] std::unique_ptr<cuiSheet> CreateSheet(const std::string& style, cmcSheetHost& host,
                                                        const std::string& key, const cmcImageList* marks) override;
    [[nodiscard]] std::string ReceiverName() const override { return "Nimbra"; }
    [[nodiscard]] bool HasPresetTvTables() const override { return true; }
    void LoadPresetTv(int32_t table) override;
    [[nodiscard]] size_t RequiredImageSize() const override { return kRequiredImageSize; }

    [[nodiscard]] bool HasCloneCommands() const override { return true; }
    void CloneRead() override { memoryClone_.Read(); }
    void CloneWrite() override { memoryClone_.Write(); }
    void CloneInformation() override { memoryClone_.Information(); }

    platform::Answer QueryVoiceSave() override { return voice_.QuerySave(); }
    void ClearVoiceMemory() override { voice_.Clear(); }
    [[nodiscard]] bool HasVoiceCommands() const override { return true; }
    void OpenSoundData() override { voice_.OpenSoundData(); }
    void SaveSoundData() override { voice_.SaveSoundData(); }
    void CloneReadSoundData() override { voice_.Read(); }
    void CloneWriteSoundData() override { voice_.Write(); }

private:
    // indMemoryCloneHost
    cmcEeprom& Document() override { return CurrentImage(); }
    bool MayReplaceDocument() override;
    void CommitEdit() override;
    std::optional<int> RequiredDestination() override;
    void TakeReceiverOptions(const indReceiverInfo& info) override;
    std::pair<int, int> CheckMarks() override;
    void StoreModel() override;
    void PrepareWriteCopy(cmcEeprom& copy) override;
    void DocumentRead() override;
    void WriteDone() override;
    void InformationRead(const indReceiverInfo& info) override;
    bool BackupBeforeWrite() override;
    bool VerifyAfterWrite() override;

    indMemoryClone memoryClone_;
    indVoiceCommands voice_;
};

// The receiver's main object of the running program: a plain pointer to an object that the
// program owns; nobody else deletes it.
indMain& Main();
void SetMain(indMain* main);
