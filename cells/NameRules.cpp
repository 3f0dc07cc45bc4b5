/*
 * Filters name codes in place to what the receiver can show, and builds the tree caption of a bank
 * from the bank names table.
 */
#include "cells/NameRules.h"

#include "cells/BandIndex.h"
#include "cells/ImageMap.h"
#include "image/cmcEeprom.h"

namespace {

bool isKatakana(uint8_t c) { return c >= 161 && c <= 223; }
bool isWideSymbol(uint8_t c) { return c >= 240 && c <= 244; }

} // namespace

// Any code the rules do not keep becomes a space. For example, the codes 240, 241 give 240 and
// then a space, since only the first wide symbol stays.
void ApplyNameRule(uint8_t* name, size_t length, int destination)
{
    const bool japanese = IsJapaneseDestination(destination);
    bool symbolSeen = false;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = name[i];
        bool keep = false;
        if (c >= 28 && c <= 126)
            keep = c != '`';
        else if (isKatakana(c))
            keep = japanese;
        else if (isWideSymbol(c))
            keep = !symbolSeen;
        // Only a symbol that was actually kept uses up the one wide symbol a name may have.
        symbolSeen = symbolSeen || (keep && isWideSymbol(c));
        if (!keep)
            name[i] = ' ';
    }
}

// "1k" becomes "1 ", since k lies past j.
void ApplyTvNameRule(uint8_t* name, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = name[i];
        if (c >= 'a' && c <= 'j')
            name[i] = uint8_t(c - 'a' + 'A');
        else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'J')))
            name[i] = ' ';
    }
}

std::string BankCaption(const cmcEeprom& image, int bank)
{
    // Bank 2 gives the prefix "C: ", followed by the bank's 8 name bytes read at 29441 + 2 × 8.
    std::string caption{char('A' + bank), ':', ' '};
    for (int i = 0; i < imagemap::kNameLength; ++i) {
        uint8_t c = image.GetByte(imagemap::kBankNames + bank * imagemap::kNameLength + i);
        if ((c >= 28 && c <= 31) || isWideSymbol(c))
            caption += '*';
        else if ((c >= 32 && c <= 126) || isKatakana(c))
            caption += char(c);
        else
            caption += ' ';
    }
    return caption;
}
