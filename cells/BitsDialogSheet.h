#pragma once

#include <string>
#include <vector>

// The sheet the bits dialog shows, made at run time as text-store lines: a "_Style", a
// "_BasicCell" and a "_Cells" block under key, then an end line. The cells are a header row
// with one label per bit and a row of `CL_FBits` cells whose arguments are the bit numbers,
// first to last (last to first for style 4). Label styles: 1 hexadecimal bit numbers, 2 digits
// with the tenth shown as 0, 3 letters from "A", 4 "B" and the bit number, others decimal.
[[nodiscard]] std::vector<std::string> BitsDialogSheetLines(const std::string& key, int firstBit, int lastBit,
                                                            int labelStyle);

// The label of bit n in a style, as the dialog's header and cells show it.
[[nodiscard]] std::string BitLabel(int bit, int labelStyle);
