/*
 * Exercises cmcBuff, a growable byte buffer. The tests cover filling on growth, appending, copying
 * and replacing, draining it from the front as a queue, and the fatal exit on an index at or past
 * the count.
 */
#include "base/cmcBuff.h"

#include <gtest/gtest.h>

TEST(Buff, GrowingFillsNewBytesAndKeepsOldOnes)
{
    cmcBuff b;
    b.Append(reinterpret_cast<const uint8_t*>("abc"), 3);
    b.SetFill(0xEE);
    // Growing from 3 to 6 bytes writes the fill byte into indexes 3 to 5; the first three bytes
    // stay.
    b.SetCount(6);
    ASSERT_EQ(b.Count(), 6u);
    EXPECT_EQ(b[0], 'a');
    EXPECT_EQ(b[2], 'c');
    EXPECT_EQ(b[3], 0xEE);
    EXPECT_EQ(b[5], 0xEE);
    b.SetCount(2);
    b.SetCount(3);
    EXPECT_EQ(b[2], 0xEE) << "bytes exposed again after shrinking take the fill byte";
}

TEST(Buff, AppendVariantsAndCopies)
{
    cmcBuff a;
    a.Append(uint8_t(1));
    // AppendCopies takes the value first: a ends as 1, 7, 7, 7, four bytes.
    a.AppendCopies(7, 3);
    cmcBuff b(a);
    // Appending the buffer to itself doubles it to 8 bytes. The second copy starts at index 4 with
    // the 1.
    b.Append(b);
    ASSERT_EQ(b.Count(), 8u);
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[7], 7);
    uint8_t raw[] = {9, 8};
    b.Replace(raw, 2);
    ASSERT_EQ(b.Count(), 2u);
    EXPECT_EQ(b[1], 8);
    a = b;
    EXPECT_EQ(a.Count(), 2u);
}

TEST(Buff, TakeFirstDrainsAsAQueueAcrossCompaction)
{
    cmcBuff q;
    for (int i = 0; i < 10000; ++i)
        q.Append(uint8_t(i));
    for (int i = 0; i < 6000; ++i)
        ASSERT_EQ(q.TakeFirst(), i & 0xFF);
    q.Append(uint8_t(0x42));
    // 10000 appended − 6000 taken + 1 appended = 4001.
    EXPECT_EQ(q.Count(), 4001u);
    EXPECT_EQ(q[0], 6000 & 0xFF);
    EXPECT_EQ(q[4000], 0x42);
    while (q.Count() > 0)
        q.TakeFirst();
    // TakeFirst on an empty buffer returns −1 rather than a byte.
    EXPECT_EQ(q.TakeFirst(), -1);
}

TEST(BuffDeath, IndexAtOrBeyondCountIsFatal)
{
    cmcBuff b;
    b.SetCount(2);
    // Reading index 2 of a 2-byte buffer ends the process with exit code 3 and this message on
    // stderr.
    EXPECT_EXIT((void)b[2], ::testing::ExitedWithCode(3), "Out of cmcBuff element !");
}
