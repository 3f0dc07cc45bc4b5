/*
 * Maps each common-setting cell name to a run of bits in the image, and reads or writes that run
 * without disturbing its neighbours. A static table holds the fields, and FindCommonField hands
 * out pointers into it for ReadCommon and WriteCommon to use. Some fields share a byte, and others
 * span up to four bytes. Each access therefore goes through a little-endian word made of just the
 * bytes the field touches, and a write is a read-modify-write of that word, repeated at each
 * non-zero mirror address.
 */
#include "cells/CommonSettings.h"

#include "cells/ImageMap.h"
#include "image/cmcEeprom.h"

#include <array>

namespace {

constexpr int32_t at(int32_t offset)
{
    return imagemap::kCommonSettings + offset;
}

// A setting that owns a whole byte: bits 0 to 7 at that offset, with no mirrors.
constexpr CommonField byteAt(const char* cell, int32_t offset)
{
    return CommonField{cell, at(offset), 0, 8, {}};
}

// Fields may share a byte: the dial function (bit 0) and the attenuator (bit 6) both sit at offset
// 285, which is why a write keeps the other bits. The three bank-link fields split one
// little-endian run of 26 bits, so Bank_KT spans three bytes and Bank_UZ four.
const std::array<CommonField, 36> kFields = {{
    byteAt("CL_Common_REC_Quality", 294),
    byteAt("CL_Common_REC_Remote", 293),
    byteAt("CL_Common_REC_PlaySpeed", 292),
    byteAt("CL_Common_Beep", 244),
    byteAt("CL_Common_Beep_Level", 245),
    byteAt("CL_Common_Backlight", 246),
    CommonField{"CL_Common_DisplayType", at(286), 2, 2, {}},
    CommonField{"CL_Common_DialFunc", at(285), 0, 1, {}},
    byteAt("CL_Common_Power_Save", 247),
    byteAt("CL_Common_Noise_Blanker", 248),
    byteAt("CL_Common_ANL", 249),
    byteAt("CL_Common_Language", 263),
    byteAt("CL_Common_DE_Emphasis", 250),
    byteAt("CL_Common_AM_Antenna", 251),
    byteAt("CL_Common_FM_Antenna", 252),
    byteAt("CL_Common_RC_Address", 264),
    byteAt("CL_Common_RC_BaudRate", 265),
    byteAt("CL_Common_RC_Tran", 266),
    byteAt("CL_Common_Set_Expand", 253),
    byteAt("CL_Common_Key_Lock", 254),
    byteAt("CL_Common_Dial_Speed", 255),
    byteAt("CL_Common_Monitor", 256),
    byteAt("CL_Common_Auto_Power_OFF", 257),
    byteAt("CL_Common_Scan_Pause", 258),
    byteAt("CL_Common_Scan_Resume", 259),
    byteAt("CL_Common_Scan_Stop_Beep", 260),
    byteAt("CL_Common_Scope_AF_Output", 261),
    byteAt("CL_Common_Contrast", 262),
    byteAt("CL_Common_Wx_Alert_DA", 241),
    byteAt("CL_Common_Wx_Alert_DB", 242),
    byteAt("CL_Common_Wx_Alert_S", 243),
    CommonField{"CL_Common_Skip_Scan", at(289), 5, 1, {at(290), at(291)}},
    CommonField{"CL_Common_Attenuator", at(285), 6, 1, {}},
    CommonField{"CL_Common_Bank_AJ", imagemap::kBankLinkBits, 0, 10, {}},
    CommonField{"CL_Common_Bank_KT", imagemap::kBankLinkBits, 10, 10, {}},
    CommonField{"CL_Common_Bank_UZ", imagemap::kBankLinkBits, 20, 6, {}},
}};

// The number of bytes the field touches from its address. For Bank_KT, bits 10 to 19 give (10 + 10
// + 7) / 8 = 3.
int byteCount(const CommonField& field)
{
    return (field.firstBit + field.bitCount + 7) / 8;
}

uint32_t mask(const CommonField& field)
{
    // A 32-bit field gets all ones, since shifting 1u by 32 is undefined. For Bank_KT the mask is
    // 0x3FF << 10 = 0xFFC00.
    return ((field.bitCount >= 32 ? 0u : 1u << field.bitCount) - 1u) << field.firstBit;
}

// Byte i lands in bits 8i and up (little-endian), so up to four bytes fit in the word.
uint32_t readWord(const cmcEeprom& image, int32_t address, int bytes)
{
    uint32_t word = 0;
    for (int i = 0; i < bytes; ++i)
        word |= uint32_t(image.GetByte(address + i)) << (8 * i);
    return word;
}

// Rewrites only the bytes the field covers, so other bits at the same address keep their values.
// The value is shifted into place and masked, which cuts off whatever is wider than the field.
void writeBits(cmcEeprom& image, int32_t address, const CommonField& field, uint32_t value)
{
    int bytes = byteCount(field);
    uint32_t word = readWord(image, address, bytes);
    word = (word & ~mask(field)) | ((value << field.firstBit) & mask(field));
    for (int i = 0; i < bytes; ++i)
        image.SetByte(address + i, uint8_t(word >> (8 * i)));
}

} // namespace

// A linear search of the table. The pointer stays valid for the whole run because the table is
// static.
const CommonField* FindCommonField(std::string_view cell)
{
    for (const CommonField& field : kFields)
        if (cell == field.cell)
            return &field;
    return nullptr;
}

uint32_t ReadCommon(const cmcEeprom& image, const CommonField& field)
{
    return (readWord(image, field.address, byteCount(field)) & mask(field)) >> field.firstBit;
}

// A mirror of 0 marks an unused slot. Each other mirror takes the same bit positions as the main
// address.
void WriteCommon(cmcEeprom& image, const CommonField& field, uint32_t value)
{
    writeBits(image, field.address, field, value);
    for (int32_t mirror : field.mirrors)
        if (mirror != 0)
            writeBits(image, mirror, field, value);
}
