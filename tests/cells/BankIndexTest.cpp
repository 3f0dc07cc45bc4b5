#include "cells/indBankIndex.h"

#include "cells/datCh.h"
#include "image/cmcEeprom.h"
#include "base/cmcEvMan.h"

#include <gtest/gtest.h>

namespace {

struct Channels {
    cmcEeprom image;
    Channels()
    {
        image.SetSize(38185);
        // Every channel blank and in no bank, as in a new document.
        for (int i = 0; i < 1050; ++i) {
            datCh ch(image, 1);
            ch.SetInUse(false);
            ch.Store(datCh::KindChannel, i);
        }
    }
    void link(int channel, uint32_t bank, uint32_t slot, bool inUse = true)
    {
        datCh ch(image, 1);
        ch.Load(datCh::KindChannel, channel);
        ch.SetInUse(inUse);
        ch.Bank = bank;
        ch.Slot = slot;
        ch.Store(datCh::KindChannel, channel);
        // A blank store drops the bank; put it back to see that blank channels are ignored.
        if (!inUse) {
            image.SetByte(27031 + channel * 2, uint8_t(bank));
            image.SetByte(27031 + channel * 2 + 1, uint8_t(slot));
        }
    }
};

TEST(BankIndex, EntriesNameTheChannelOrTheConflict)
{
    Channels fx;
    fx.link(10, 2, 5);
    fx.link(700, 2, 5);    // same slot: conflict
    fx.link(1049, 0, 0);   // scan edges may be linked too
    fx.link(3, 0, 99);
    fx.link(4, 1, 1, false); // blank: not linked
    fx.link(5, 26, 1);     // no bank
    fx.link(6, 2, 6);
    fx.link(7, 2, 6);
    fx.link(8, 2, 6);      // three claims are still one conflict
    RebuildBankIndex(fx.image);

    struct Case {
        int bank;
        int slot;
        uint16_t entry;
    };
    const Case cases[] = {
        {2, 5, bankindex::kConflict}, {2, 6, bankindex::kConflict}, {0, 0, 1049}, {0, 99, 3},
        {1, 1, bankindex::kEmpty},    {25, 99, bankindex::kEmpty},  {26, 1, bankindex::kEmpty},
        {-1, 0, bankindex::kEmpty},   {0, 100, bankindex::kEmpty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BankIndexEntry(fx.image, c.bank, c.slot), c.entry) << c.bank << "/" << c.slot;
}

TEST(BankIndex, RebuildForgetsOldEntriesAndIgnoresSlotsOutsideTheBank)
{
    Channels fx;
    fx.link(10, 2, 5);
    RebuildBankIndex(fx.image);
    EXPECT_EQ(BankIndexEntry(fx.image, 2, 5), 10);

    // A damaged slot number must neither land in the next bank nor in the band defaults.
    fx.link(10, 2, 7);
    fx.link(11, 25, 200);
    fx.link(12, 0, 150);
    for (int a = 37968; a < 38185; ++a)
        fx.image.SetByte(a, 0x5A);
    RebuildBankIndex(fx.image);
    EXPECT_EQ(BankIndexEntry(fx.image, 2, 5), bankindex::kEmpty);
    EXPECT_EQ(BankIndexEntry(fx.image, 2, 7), 10);
    EXPECT_EQ(BankIndexEntry(fx.image, 1, 50), bankindex::kEmpty);
    for (int a = 37968; a < 38185; ++a)
        ASSERT_EQ(fx.image.GetByte(a), 0x5A) << a;
}

TEST(BankIndex, FollowsChannelDataChangedEvents)
{
    Channels fx;
    cmcEvMan events;
    size_t listeners = events.ListenerCount();
    {
        indBankIndex index(fx.image, events);
        fx.link(20, 4, 4);
        events.Send(38);
        EXPECT_EQ(index.Entry(4, 4), 0) << "not rebuilt on other events";

        events.Send(39);
        EXPECT_EQ(index.Entry(4, 4), 20);

        fx.link(20, 4, 9);
        events.Queue(39);
        EXPECT_EQ(index.Entry(4, 4), 20) << "rebuilt only on the queue pass";
        events.RunQueue();
        EXPECT_EQ(index.Entry(4, 9), 20);
        EXPECT_EQ(index.Entry(4, 4), bankindex::kEmpty);
    }
    events.RunQueue();
    EXPECT_EQ(events.ListenerCount(), listeners);
}

} // namespace
