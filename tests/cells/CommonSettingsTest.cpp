/*
 * Checks that writing a common setting into an image of 0xAA bytes changes only the bits of that
 * setting's field, and that the value reads back masked to the field's width. It also checks that
 * settings with no stored field are not found. FindCommonField supplies the field, and WriteCommon
 * and ReadCommon then work on the image through it.
 */
#include "cells/CommonSettings.h"

#include "image/cmcEeprom.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* cell;
    uint32_t value;
    std::vector<std::pair<int32_t, uint8_t>> bytes; // expected bytes over an image of 0xAA
};

TEST(CommonSettings, WriteOnlyTheirOwnBits)
{
    // Bank fields pack little-endian across bytes. Setting U..Z (bits 20..25) to 0x3F sets bits
    // 4..7 of 30454 (0xAA becomes 0xFA) and bits 0..1 of 30455 (0xAA becomes 0xAB), and leaves
    // 30456 at 0xAA.
    const Case cases[] = {
        {"CL_Common_Beep_Level", 39, {{30261, 39}}},
        {"CL_Common_Contrast", 15, {{30278, 15}}},
        {"CL_Common_DisplayType", 1, {{30302, 0xA6}}},
        {"CL_Common_DialFunc", 1, {{30301, 0xAB}}},
        {"CL_Common_Attenuator", 0, {{30301, 0xAA & ~0x40}}},
        {"CL_Common_Skip_Scan", 1, {{30305, 0xAA | 0x20}, {30306, 0xAA | 0x20}, {30307, 0xAA | 0x20}, {30308, 0xAA}}},
        // Bank link bits: A..J in bits 0..9, K..T in 10..19, U..Z in 20..25 of 30452..30455.
        {"CL_Common_Bank_AJ", 0x3FF, {{30452, 0xFF}, {30453, 0xAB}}},
        {"CL_Common_Bank_KT", 0, {{30453, 0x02}, {30454, 0xA0}, {30455, 0xAA}}},
        {"CL_Common_Bank_UZ", 0x3F, {{30454, 0xFA}, {30455, 0xAB}, {30456, 0xAA}}},
        {"CL_Common_Bank_UZ", 0x7F, {{30455, 0xAB}, {30456, 0xAA}}}, // cut to 6 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        cmcEeprom image;
        image.SetSize(38185);
        image.Fill(0xAA);
        const CommonField* field = FindCommonField(c.cell);
        ASSERT_NE(field, nullptr);
        WriteCommon(image, *field, c.value);
        // For the 0x7F case with a 6-bit field, the mask (1 << 6) - 1 is 0x3F, so 0x3F is what
        // must read back.
        EXPECT_EQ(ReadCommon(image, *field), c.value & ((1u << field->bitCount) - 1));
        for (const auto& [address, byte] : c.bytes)
            EXPECT_EQ(image.GetByte(address), byte) << address;
    }
}

TEST(CommonSettings, SettingsWithoutStorageAreNotFound)
{
    EXPECT_EQ(FindCommonField("CL_Common_Prio_Scan"), nullptr);
    EXPECT_EQ(FindCommonField("CL_Common_CLONE_COMMENT"), nullptr);
    EXPECT_EQ(FindCommonField("CL_Mch_Freq"), nullptr);
    EXPECT_NE(FindCommonField("CL_Common_REC_Quality"), nullptr);
}

} // namespace
