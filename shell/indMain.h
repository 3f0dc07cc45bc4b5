#pragma once

#include "shell/cuiMain.h"

#include <algorithm>
#include <cstdint>

// The receiver's main object: the main window controller with the receiver's model constants,
// its new-document image, its sheet kinds, its name on the tree and its bank captions.
class indMain : public cuiMain {
public:
    static constexpr size_t kImageSize = std::max<size_t>(36864, 38185);
    static constexpr size_t kRequiredImageSize = 38185;
    static constexpr uint32_t kMapLastAddress = 30527;
    static constexpr uint32_t kModelCode = 9881;
    static constexpr uint32_t kModelSubCode = 1;
    static constexpr int kBankCount = 26;
    static constexpr int kFirstBankItem = 3; // tree item number of bank A

    indMain();
    ~indMain() override;

    void InitConstants() override;
    // The help context of a cell from the help-topic store: its topic in the topic block of the
    // language and sheet kind (auto-write and TV rows have their own), then the number of the
    // last line naming that topic in the context block; 0 when nothing matches.
    [[nodiscard]] int32_t HelpContext(const cmcCellObj& cell) override;

    uint32_t MapLastAddress = 0;
    uint32_t ModelCode = 0;
    uint32_t ModelSubCode = 0;

protected:
    void OnEvent(const cmcEvent& event) override;
    void BuildNewDocument(cmcEeprom& image) override;
    [[nodiscard]] std::unique_ptr<cuiSheet> CreateSheet(const std::string& style, cmcSheetHost& host,
                                                        const std::string& key, const cmcImageList* marks) override;
    [[nodiscard]] std::string ReceiverName() const override { return "Nimbra"; }
    [[nodiscard]] size_t RequiredImageSize() const override { return kRequiredImageSize; }
};
