/*
 * Derives destination-dependent facts: whether a code is Japanese, and a frequency's band found by
 * counting sorted edges, one of which the destination moves.
 */
#include "cells/BandIndex.h"

#include <array>

bool IsJapaneseDestination(int destination)
{
    return destination == 0 || destination == 14 || destination == 15;
}

int BandIndex(uint32_t frequency, int destination)
{
    uint32_t broadcastEdge = 88000000;
    switch (destination) {
    case 0: case 6: case 8: case 9: case 11: case 14: case 15:
        broadcastEdge = 76000000;
        break;
    case 13:
        broadcastEdge = 87500000;
        break;
    default:
        break;
    }
    const std::array<uint32_t, 12> edges = {495000,    1625000,   30000000,  broadcastEdge,
                                            108000000, 136000000, 255100000, 382100000,
                                            470000000, 769800000, 960100000, 1305000000};
    int band = 0;
    for (uint32_t edge : edges)
        band += edge <= frequency;
    return band;
}
