/*
 * Holds the per-destination tables of restricted receive ranges and the band plan built from them,
 * and answers whether a destination lets the receiver tune a frequency. indBandPlan copies one
 * destination's restricted ranges out of a table built once and fills in thirteen band edges, only
 * the fourth of which depends on the destination. indDestination keeps a code, the two option
 * flags and the plan for that code. Its Classify method checks the receive range and the cellular
 * block first, then the restricted ranges. Allows turns that class into a yes or no, using the Rx
 * expansion flag.
 */
#include "cells/indDestination.h"

#include "cells/BandIndex.h"
#include "image/data/DestinationTables.h"
#include "image/data/RxCodes.h"
#include "base/Environ.h"
#include "base/indEnviron.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace {

// Compared against the channel kind in Classify; channels of this kind skip the restricted-range
// test.
constexpr uint32_t kTvKind = 4;

const std::array<const char*, 16> kNames = {
    "JPN_0000", "EUR_0001", "UK_0010",  "DEN_0011", "ITA1_0100", "ITA2_0101", "USA_0110", "AUS_0111",
    "EXP_1000", "TPE_1001", "KOR_1010", "THA_1011", "ESP_1100",  "FRA_1101",  "JPN_1110", "JPN_1111"};

using Ranges = std::vector<FrequencyRange>;

// The bounds are whole Hz: 49.999999 MHz is 49999999.
Ranges restrictedOf(int destination)
{
    // Each case lists inclusive ranges in ascending order, at most eight of them, which fits the
    // ten slots of restricted_.
    switch (destination) {
    case 0:
    case 14:
    case 15:
        return {{252900000, 255099999}, {261900000, 266099999}, {270900000, 275099999},
                {379900000, 382099999}, {411900000, 415099999}, {809900000, 834099999},
                {859900000, 889099999}, {914900000, 960099999}};
    case 1:
        return {{30000000, 49999999},   {52000001, 87999999},    {136000000, 143999999},
                {146000001, 429999999}, {440000001, 1239999999}, {1300000001, 3304999999u}};
    case 2:
        return {{30000000, 49999999},
                {52000001, 143999999},
                {146000001, 429999999},
                {440000001, 1239999999},
                {1300000001, 3304999999u}};
    case 3:
        return {{30000000, 49999999},
                {52000001, 143999999},
                {146000001, 431999999},
                {438000001, 1239999999},
                {1300000001, 3304999999u}};
    case 4:
        return {{30000000, 49999999},     {51000001, 87999999},     {108000000, 143999999},
                {146000001, 429999999},   {434000001, 434999999},   {438000001, 1239999999},
                {1245000001, 1269999999}, {1298000001, 3304999999u}};
    case 5:
        return {
            {150000, 143999999}, {146000001, 429999999}, {434000001, 434999999}, {438000001, 3304999999u}};
    // These are the same two pairs as bandplan::kCellular.
    case 6: return {{822000000, 850999999}, {867000000, 895999999}};
    case 7:
        return {{54000000, 107999999},
                {136000000, 143999999},
                {148000001, 419999999},
                {450000001, 1239999999},
                {1300000001, 3304999999u}};
    case 9:
        return {{150000, 49999999},     {50200001, 75999999},    {108000000, 143999999},
                {146000001, 429999999}, {440000001, 1259999999}, {1265000001, 3304999999u}};
    case 10:
        return {{30000000, 49999999},   {54000000, 87999999},    {108000000, 143999999},
                {146000001, 429999999}, {440000001, 1260099999}, {1300000001, 3304999999u}};
    case 11: return {{30000000, 143999999}, {146000001, 3304999999u}};
    case 12: return {{150000, 143999999}, {146000001, 429999999}, {440000001, 3304999999u}};
    case 13:
        return {{30000000, 50199999},   {51200001, 87499999},    {108000000, 143999999},
                {146000001, 429999999}, {440000001, 1239999999}, {1300000001, 3304999999u}};
    // Any code without a case, here 8 and 16, restricts nothing.
    default: // 8 and 16
        return {};
    }
}

} // namespace

std::string DestinationName(int code)
{
    // Negative codes and codes of 16 or more fall outside the table and give "Unknown".
    return code >= 0 && code < int(kNames.size()) ? kNames[size_t(code)] : "Unknown";
}

indBandPlan::indBandPlan(int destination)
{
    // A code that is out of range is clamped to 16, whose table entry is empty, so nothing is
    // restricted.
    if (destination < 0 || destination > bandplan::kNoDestination)
        destination = bandplan::kNoDestination;
    // Plans are made for every cell that shows a mark; the tables are built once.
    static const std::array<Ranges, bandplan::kNoDestination + 1> kRestricted = [] {
        std::array<Ranges, bandplan::kNoDestination + 1> all;
        for (int d = 0; d <= bandplan::kNoDestination; ++d)
            all[size_t(d)] = restrictedOf(d);
        return all;
    }();
    const Ranges& ranges = kRestricted[size_t(destination)];
    // Slots beyond the copied ranges keep their default (1, 0). Holds is false for every f there
    // because first is greater than last.
    for (size_t i = 0; i < ranges.size() && i < restricted_.size(); ++i)
        restricted_[i] = ranges[i];
    // Without a destination the broadcast band starts where most export versions start it.
    uint32_t broadcast =
        destination < imagedata::kDestinations ? imagedata::FmBroadcastEdgeHz(destination) : 88000000;
    // Band counts only the first twelve edges, so the last edge never raises a band. Example
    // without a destination: for f = 100000000 the edges 495000, 1625000, 30000000 and 88000000
    // are not above f, which gives band 4.
    edges_ = {495000,    1625000,   30000000,  broadcast, 108000000,  136000000,  255100000,
              382100000, 470000000, 769800000, 960100000, 1305000000, 3305000000u};
}

bool indBandPlan::InReceiveRange(uint32_t f)
{
    // Both bounds are inclusive.
    return f >= bandplan::kReceiveFirst && f <= bandplan::kReceiveLast;
}

bool indBandPlan::InCellular(uint32_t f)
{
    for (const FrequencyRange& range : bandplan::kCellular)
        if (range.Holds(f))
            return true;
    return false;
}

bool indBandPlan::InRestricted(uint32_t f) const
{
    for (const FrequencyRange& range : restricted_)
        if (range.Holds(f))
            return true;
    return false;
}

int indBandPlan::Band(uint32_t f) const
{
    int band = 0;
    // The loop stops one short of kEdgeCount, which is why the band ranges over 0..12.
    for (int i = 0; i < bandplan::kEdgeCount - 1; ++i)
        band += edges_[size_t(i)] <= f;
    return band;
}

indDestination::indDestination(int code, bool rxExpansion, bool fccInhibit)
    : rxExpansion_(rxExpansion), fccInhibit_(fccInhibit)
{
    // plan_ already holds the plan for 16 from its member default, so an out-of-range code leaves
    // that plan in place.
    SetCode(code);
}

indDestination indDestination::FromSettings()
{
    const indEnviron& settings = Environ();
    // The stored destination is narrowed to uint8_t before it reaches SetCode.
    return indDestination(uint8_t(settings.Destination), settings.RxExpansion != 0, settings.FccInhibit != 0);
}

void indDestination::SetCode(int code)
{
    code_ = code;
    if (code >= 0 && code <= bandplan::kNoDestination)
        plan_ = indBandPlan(code);
}

bool indDestination::IsJapanese() const { return IsJapaneseDestination(code_); }

FrequencyClass indDestination::Classify(uint32_t f, int kind) const
{
    // The blocks come first, so a blocked frequency is never reported as merely restricted,
    // whatever its kind.
    if (!indBandPlan::InReceiveRange(f) || (fccInhibit_ && indBandPlan::InCellular(f)))
        return FrequencyClass::Blocked;
    if (uint32_t(kind) != kTvKind && plan_.InRestricted(f))
        return FrequencyClass::Restricted;
    return FrequencyClass::Free;
}

bool indDestination::Allows(uint32_t f, int kind) const
{
    // Without a destination nothing is classified, so even frequencies outside the receive range
    // are allowed.
    if (code_ == bandplan::kNoDestination)
        return true;
    switch (Classify(f, kind)) {
    case FrequencyClass::Blocked: return false;
    case FrequencyClass::Restricted: return rxExpansion_;
    case FrequencyClass::Free: return true;
    }
    // This line is reached only if the enum holds a value none of the cases names.
    return true;
}
