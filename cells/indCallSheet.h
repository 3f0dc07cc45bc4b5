#pragma once

#include "markup/cuiSheet.h"

#include <memory>
#include <string>

// The sheet a call text opens. "[St_ColCut]S,t,c" counts its channel rows from c and
// "[St_CCBank]S,n" is the bank (or list) sheet of tree item n; the cell logic reads the bank
// from the parameter text. Other calls build the plain sheet. The column cuts of these kinds
// come with the destination checks, which take over here.
class indCallSheet : public cuiSheet {
public:
    using cuiSheet::cuiSheet;
    void SetParameters(const std::string& parameters) override;
    [[nodiscard]] const std::string& Kind() const { return kind_; }
    void SetKind(std::string kind) { kind_ = std::move(kind); }

private:
    std::string kind_;
};

// Made from the call text: key, kind, call text and parameters set, not yet built (the caller
// sets the font percentage and handler first).
[[nodiscard]] std::unique_ptr<indCallSheet> CreateSheetForCall(cmcSheetHost& host, const std::string& callText,
                                                              const cmcImageList* markImages,
                                                              const clsSheetCellId* caller = nullptr);
