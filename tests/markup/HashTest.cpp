/*
 * Pins HashBucket to fixed buckets for known names and to signed-byte arithmetic, so that tables
 * built elsewhere keep finding their keys. Checks that cmcHash matches keys exactly and
 * case-sensitively, and puts the newest entry at the front of its bucket. Inserting a key twice
 * ends the process with code 3, both in cmcHash and in cmcHash2.
 */
#include "markup/cmcHash.h"

#include <gtest/gtest.h>

TEST(HashBucket, SpreadsKnownNamesAsTheTablesExpect)
{
    struct Case {
        const char* key;
        uint32_t buckets;
        uint32_t bucket;
    };
    // An empty key lands in bucket 0 for any bucket count.
    for (const Case& c : {Case{"clRed", 101, 8}, Case{"clWindow", 101, 60}, Case{"CL_Null", 1031, 176},
                          Case{"CallSheet", 1031, 582}, Case{"", 1031, 0}, Case{"", 101, 0}})
        EXPECT_EQ(HashBucket(c.key, c.buckets), c.bucket) << c.key << " in " << c.buckets;
}

TEST(HashBucket, TakesBytesAsSigned)
{
    // One high byte: h = N/2 + (-1), so the bucket is N/2 - 1; taken unsigned it would differ.
    EXPECT_EQ(HashBucket("\xFF", 101), 49u);
}

TEST(cmcHash, FindsWhatWasInsertedByExactKey)
{
    cmcHash table;
    // A default-constructed table has 1031 buckets.
    EXPECT_EQ(table.BucketCount(), 1031u);
    table.Insert("clRed", 3);
    table.Insert("clred", 4);
    ASSERT_NE(table.Find("clRed"), nullptr);
    EXPECT_EQ(*table.Find("clRed"), 3);
    EXPECT_EQ(*table.Find("clred"), 4);
    // Lookups need the exact key: neither a prefix nor an extension of a stored key matches.
    EXPECT_EQ(table.Find("clRe"), nullptr);
    EXPECT_EQ(table.Find("clRedX"), nullptr);
}

TEST(cmcHash, KeepsTheNewestEntryFirstInItsBucket)
{
    // With a single bucket, every key shares one chain, which makes the insertion order visible.
    cmcHash table(1); // one bucket: everything collides
    table.Insert("a", 1);
    table.Insert("b", 2);
    table.Insert("c", 3);
    EXPECT_EQ(table.BucketKeys(0), (std::vector<std::string>{"c", "b", "a"}));
    // An entry deep in the chain is still found by walking it.
    EXPECT_EQ(*table.Find("a"), 1);
}

TEST(cmcHashDeathTest, RefusesAKeyInsertedTwice)
{
    // A repeated key exits with status 3 and a message naming the table kind. EXPECT_EXIT runs
    // this block in a child process.
    EXPECT_EXIT(
        {
            cmcHash table(101);
            table.Insert("clRed", 1);
            table.Insert("clRed", 2);
        },
        ::testing::ExitedWithCode(3), "Overlapped Hash table\\.");
    EXPECT_EXIT(
        {
            int record = 0;
            cmcHash2<int> table;
            table.Insert("GI_Sheet_Sel_Mch_Dup#1", &record);
            table.Insert("GI_Sheet_Sel_Mch_Dup#1", &record);
        },
        ::testing::ExitedWithCode(3), "Overlapped Hash2 table\\.");
}
