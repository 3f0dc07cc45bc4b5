#pragma once

#include <array>
#include <cstdint>
#include <string>

// An inclusive range of frequencies in Hz.
struct FrequencyRange {
    uint32_t first = 1;
    uint32_t last = 0;
    [[nodiscard]] constexpr bool Holds(uint32_t f) const { return f >= first && f <= last; }
};

namespace bandplan {
inline constexpr uint32_t kReceiveFirst = 150000;
inline constexpr uint32_t kReceiveLast = 3304999990u;
inline constexpr std::array<FrequencyRange, 2> kCellular{{{822000000, 850999999}, {867000000, 895999999}}};
inline constexpr int kMaxRestricted = 10;
inline constexpr int kEdgeCount = 13;
inline constexpr int kNoDestination = 16; // no destination: the destination warning is off
} // namespace bandplan

// The name the clone information shows for a destination code; "Unknown" outside 0..15.
[[nodiscard]] std::string DestinationName(int code);

// What a destination's receiver may tune: the receive range, the cellular ranges an FCC
// inhibited receiver blocks, the ranges it only receives with the Rx expansion, and the band
// edges that decide which steps and modes fit a frequency.
class indBandPlan {
public:
    // Destinations outside 0..16 get the plan of 16 (nothing restricted).
    explicit indBandPlan(int destination = bandplan::kNoDestination);

    [[nodiscard]] static bool InReceiveRange(uint32_t f);
    [[nodiscard]] static bool InCellular(uint32_t f);
    [[nodiscard]] bool InRestricted(uint32_t f) const;
    // Band 0..12: how many of the first twelve edges are not above f.
    [[nodiscard]] int Band(uint32_t f) const;

    [[nodiscard]] const std::array<FrequencyRange, bandplan::kMaxRestricted>& Restricted() const
    {
        return restricted_;
    }
    [[nodiscard]] const std::array<uint32_t, bandplan::kEdgeCount>& Edges() const { return edges_; }

private:
    std::array<FrequencyRange, bandplan::kMaxRestricted> restricted_{}; // unused pairs are empty (1, 0)
    std::array<uint32_t, bandplan::kEdgeCount> edges_{};
};

enum class FrequencyClass { Free, Restricted, Blocked };

// The destination the program works for: the code and the two flags of the clone information,
// with the band plan of the code. A value object; the program keeps one built from the
// settings, tests build their own.
class indDestination {
public:
    explicit indDestination(int code = bandplan::kNoDestination, bool rxExpansion = false,
                            bool fccInhibit = false);

    // The stored destination code and flags.
    [[nodiscard]] static indDestination FromSettings();

    // A code 0..16 rebuilds the band plan; any other code is kept (it shows "Unknown") and the
    // plan stays as it was.
    void SetCode(int code);
    void SetRxExpansion(bool on) { rxExpansion_ = on; }
    void SetFccInhibit(bool on) { fccInhibit_ = on; }

    [[nodiscard]] int Code() const { return code_; }
    [[nodiscard]] bool RxExpansion() const { return rxExpansion_; }
    [[nodiscard]] bool FccInhibit() const { return fccInhibit_; }
    [[nodiscard]] bool IsJapanese() const;
    [[nodiscard]] std::string Name() const { return DestinationName(code_); }
    [[nodiscard]] const indBandPlan& Plan() const { return plan_; }
    [[nodiscard]] int Band(uint32_t f) const { return plan_.Band(f); }

    // Kind 4 (TV) channels are never restricted.
    [[nodiscard]] FrequencyClass Classify(uint32_t f, int kind) const;
    // False where the destination check puts its warning: a blocked frequency, or a
    // restricted one without the Rx expansion. Always true without a destination (16).
    [[nodiscard]] bool Allows(uint32_t f, int kind) const;

private:
    int code_ = bandplan::kNoDestination;
    bool rxExpansion_ = false;
    bool fccInhibit_ = false;
    indBandPlan plan_;
};
