#include "cells/BandIndex.h"
#include "cells/indDestination.h"

#include <gtest/gtest.h>

namespace {

TEST(Destination, NamesAndUnknownCodes)
{
    EXPECT_EQ(DestinationName(0), "JPN_0000");
    EXPECT_EQ(DestinationName(4), "ITA1_0100");
    EXPECT_EQ(DestinationName(6), "USA_0110");
    EXPECT_EQ(DestinationName(15), "JPN_1111");
    EXPECT_EQ(DestinationName(16), "Unknown");
    EXPECT_EQ(DestinationName(-1), "Unknown");
    EXPECT_EQ(indDestination(255).Name(), "Unknown");
}

struct CheckCase {
    int destination;
    bool rxExpansion;
    bool fccInhibit;
    uint32_t frequency;
    int kind;
    bool allowed;
};

TEST(Destination, FrequencyCheckFollowsTheBandPlan)
{
    const CheckCase cases[] = {
        {1, false, false, 145000000, 1, true},
        {1, false, false, 100000000, 1, true},
        {1, false, false, 60000000, 1, false}, // restricted
        {1, true, false, 60000000, 1, true},   // ... unless the Rx expansion is on
        {1, false, false, 49999999, 1, false}, // bounds are whole Hz, inclusive
        {1, false, false, 50000000, 1, true},
        {1, false, false, 52000000, 1, true},
        {1, false, false, 52000001, 1, false},
        {6, true, true, 830000000, 1, false}, // cellular with FCC inhibit is blocked
        {6, true, true, 830000000, 4, false}, // ... on TV channels too
        {6, true, false, 830000000, 1, true}, // without the inhibit it is only restricted
        {6, false, false, 830000000, 1, false},
        {8, false, true, 867000000, 1, false}, // the inhibit blocks whatever the destination
        {8, false, false, 149999, 1, false},   // outside the receive range
        {8, false, false, 3304999990u, 1, true},
        {8, false, false, 3304999991u, 1, false},
        {0, false, false, 254000000, 1, false}, // Japanese restricted range
        {0, false, false, 254000000, 4, true},  // TV channels are never restricted
        {16, false, true, 830000000, 1, true},  // no destination: never a warning
        {16, false, false, 100000, 1, true},
    };
    for (const CheckCase& c : cases) {
        indDestination destination(c.destination, c.rxExpansion, c.fccInhibit);
        EXPECT_EQ(destination.Allows(c.frequency, c.kind), c.allowed)
            << "destination " << c.destination << " rx " << c.rxExpansion << " fcc " << c.fccInhibit << " f "
            << c.frequency << " kind " << c.kind;
    }
}

TEST(Destination, ClassifiesBlockedBeforeRestricted)
{
    indDestination usa(6, false, true);
    EXPECT_EQ(usa.Classify(830000000, 1), FrequencyClass::Blocked);
    EXPECT_EQ(indDestination(6).Classify(830000000, 1), FrequencyClass::Restricted);
    EXPECT_EQ(indDestination(6).Classify(145000000, 1), FrequencyClass::Free);
}

TEST(Destination, BroadcastEdgeMovesWithTheDestination)
{
    for (int d = 0; d <= 16; ++d) {
        const indDestination destination(d);
        uint32_t x = destination.Plan().Edges()[3];
        uint32_t expected = 88000000;
        if (d == 0 || d == 6 || d == 8 || d == 9 || d == 11 || d == 14 || d == 15)
            expected = 76000000;
        else if (d == 13)
            expected = 87500000;
        EXPECT_EQ(x, expected) << "destination " << d;
        // The channel records' band lookup and the plan agree at every edge.
        for (uint32_t edge : destination.Plan().Edges())
            for (uint32_t f : {edge - 1, edge})
                EXPECT_EQ(destination.Band(f), BandIndex(f, d)) << "destination " << d << " f " << f;
    }
    EXPECT_EQ(indDestination(8).Band(1000000), 1);
    EXPECT_EQ(indDestination(8).Band(120000000), 5);
    EXPECT_EQ(indDestination(8).Band(3304999990u), 12);
}

TEST(Destination, AnotherCodeKeepsThePlan)
{
    indDestination destination(1);
    destination.SetCode(200);
    EXPECT_EQ(destination.Name(), "Unknown");
    EXPECT_FALSE(destination.Allows(60000000, 1)); // still destination 1's restricted range
    destination.SetCode(8);
    EXPECT_TRUE(destination.Allows(60000000, 1));
}

} // namespace
