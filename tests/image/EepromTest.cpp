/*
 * Unit tests of the cmcEeprom byte image. They check that SetSize always clears and treats a
 * negative size as empty, and that block Read and Write copy only ranges lying wholly inside the
 * image, with the int32 overflow case included. They also cover Assign, Fill and IsSame comparing
 * size and bytes, and show that out-of-range byte access ends the process with code 3 and a
 * message. fillCounting gives each byte a distinct nonzero value, so a copied byte shows which
 * address it came from.
 */
#include "image/cmcEeprom.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Sets byte a to a + 1, wrapping at 256, so byte 0 holds 1 and only a cleared byte reads 0.
void fillCounting(cmcEeprom& image)
{
    for (int32_t a = 0; a < image.GetSize(); ++a)
        image.SetByte(a, uint8_t(a + 1));
}

TEST(Eeprom, SetSizeClearsAlsoWhenTheSizeStays)
{
    cmcEeprom image;
    EXPECT_EQ(image.GetSize(), 0);
    EXPECT_EQ(image.Data(), nullptr);

    image.SetSize(8);
    fillCounting(image);
    // Setting the same size again still zeroes every byte.
    image.SetSize(8);
    EXPECT_EQ(image.GetSize(), 8);
    for (int32_t a = 0; a < 8; ++a)
        EXPECT_EQ(image.GetByte(a), 0) << a;

    // A negative size leaves an empty image with no data pointer and no valid address.
    image.SetSize(-4);
    EXPECT_EQ(image.GetSize(), 0);
    EXPECT_EQ(image.Data(), nullptr);
    EXPECT_FALSE(image.IsValidAddress(0));
}

TEST(Eeprom, BlockCopiesOnlyWhollyInside)
{
    struct Case {
        int32_t address;
        int32_t length;
        bool copies;
    };
    const Case cases[] = {
        {0, 0, false},       // nothing to copy
        {12, 4, true},       // ends exactly at the size
        {13, 4, false},      // one past the end
        {-1, 2, false},      // starts before the image
        {16, 1, false},      // starts at the size
        {1, INT32_MAX, false}, // would wrap round in 32 bits
        {0, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << "+" << c.length);
        cmcEeprom image;
        image.SetSize(16);
        std::vector<uint8_t> source(16, 0xAB);
        image.Write(c.address, source.data(), c.length);
        int changed = 0;
        for (int32_t a = 0; a < 16; ++a)
            changed += image.GetByte(a) == 0xAB;
        // The count of 0xAB bytes equals the length only when the write was accepted; a refused
        // Write leaves all 16 bytes zero.
        EXPECT_EQ(changed, c.copies ? c.length : 0);

        fillCounting(image);
        std::vector<uint8_t> target(16, 0xEE);
        image.Read(c.address, target.data(), c.length);
        if (c.copies) {
            for (int32_t i = 0; i < c.length; ++i)
                EXPECT_EQ(target[size_t(i)], uint8_t(c.address + i + 1));
        } else {
            // A refused Read leaves the target buffer untouched.
            EXPECT_EQ(target, std::vector<uint8_t>(16, 0xEE));
        }
    }
}

TEST(Eeprom, AssignFillAndIsSame)
{
    cmcEeprom a, b, empty1, empty2;
    EXPECT_TRUE(empty1.IsSame(empty2));
    empty1.Fill(7); // nothing to fill
    EXPECT_EQ(empty1.GetSize(), 0);

    a.SetSize(10);
    fillCounting(a);
    b.Assign(a);
    EXPECT_EQ(b.GetSize(), 10);
    EXPECT_TRUE(a.IsSame(b));
    b.SetByte(9, 0);
    EXPECT_FALSE(a.IsSame(b));

    // A prefix of the other is still a different image.
    cmcEeprom longer;
    longer.SetSize(11);
    // The first 10 bytes of longer equal a's bytes, so only the size differs.
    longer.Write(0, a.Data(), 10);
    EXPECT_FALSE(a.IsSame(longer));
    EXPECT_FALSE(longer.IsSame(a));

    a.Fill(0x5C);
    EXPECT_TRUE(a.IsSame(a));
    EXPECT_EQ(a.GetByte(0), 0x5C);
    EXPECT_EQ(a.GetByte(9), 0x5C);

    a.Assign(a); // keeps its bytes rather than clearing them first
    EXPECT_EQ(a.GetByte(5), 0x5C);

    b.Assign(empty1);
    EXPECT_EQ(b.GetSize(), 0);
}

TEST(EepromDeathTest, ByteAccessOutsideIsFatal)
{
    cmcEeprom image;
    image.SetSize(4);
    // Death tests expect exit code 3 and the message on standard error; the dots and parentheses
    // are escaped because the message is matched as a regular expression.
    EXPECT_EXIT((void)image.GetByte(4), testing::ExitedWithCode(3), "Out of EEPROM image address \\(GetByte\\)\\.");
    EXPECT_EXIT((void)image.GetByte(-1), testing::ExitedWithCode(3), "Out of EEPROM image address \\(GetByte\\)\\.");
    EXPECT_EXIT(image.SetByte(4, 1), testing::ExitedWithCode(3), "Out of EEPROM image address \\(SetByte\\)\\.");
    cmcEeprom empty;
    EXPECT_EXIT(empty.SetByte(0, 1), testing::ExitedWithCode(3), "Out of EEPROM image address \\(SetByte\\)\\.");
}

} // namespace
