#pragma once

#include <memory>
#include <string>
#include <string_view>

class cmcEeprom;
class cmcGTex;
class cmcImageList;
class cmcSheetHost;
class cuiSheet;

// The sheet object for a call's style: "St_Common" the common-settings sheet, "St_ColCut" and
// "St_CCBank" the column-cut sheets. Null for no style or any other (the caller makes a plain
// cuiSheet then). The sheet is not built yet; the caller gives it its call text and
// parameters, then builds it. `image` is the document, read for bank titles while building.
[[nodiscard]] std::unique_ptr<cuiSheet> CreateReceiverSheet(std::string_view style, cmcSheetHost& owner,
                                                            cmcGTex* store, const std::string& sheetKey,
                                                            const cmcImageList* markImages, int destination,
                                                            const cmcEeprom& image);

// The sheet a call text opens, made as the main window makes it: the receiver's sheet for the
// call's style (column cuts and all), else the plain sheet of the call. Call text and parameters
// are set; the caller sets font and handler, then builds it.
[[nodiscard]] std::unique_ptr<cuiSheet> CreateSheetForCallText(cmcSheetHost& owner, const std::string& callText,
                                                               const cmcImageList* markImages, int destination,
                                                               const cmcEeprom& image);

// Number `position` (from 0) of a sheet's comma-separated parameter text, as a decimal; 0 when
// it is missing.
[[nodiscard]] int SheetParameterNumber(const std::string& parameters, int position);

// Line n of a text block, or empty when the block has fewer lines (or n is negative): a title
// index from a call text never reads another block's line.
[[nodiscard]] std::string BlockLineOrEmpty(cmcGTex& store, const std::string& key, int n);
