#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The "Cloning" window's bar: a paint area of 256 x 16 pixels in 32 segments, of which
// 33 x done / total are filled (none while the total is 0).
namespace cloneprogress {
inline constexpr int kSegments = 32;
inline constexpr int kAreaWidth = 256;
inline constexpr int kAreaHeight = 16;

[[nodiscard]] constexpr int Filled(uint64_t done, uint64_t total)
{
    return total == 0 ? 0 : int(33 * done / total);
}

// The pixel columns segment i paints, both inclusive; the column after them is a gap.
struct Span {
    int first = 0;
    int last = 0;
};
[[nodiscard]] constexpr Span Segment(int index, int areaWidth)
{
    int width = (areaWidth + 1) / kSegments;
    return Span{index * width, index * width + width - 2};
}
} // namespace cloneprogress

// Where the clone manager shows the progress of a read or write. The desktop program opens the
// "Cloning" window over the main window, which it disables while it shows; the command line
// prints a progress line; tests record. Texts are overlay bytes.
class cmcCloneProgress {
public:
    struct Options {
        // Show the time remaining (State::remaining).
        bool timed = false;
        // What a Cancel button calls while the window is open: true when the transfer is being
        // stopped, false when the user thought better of it or it had ended. None for a transfer
        // that cannot be cancelled, whose window offers no way out.
        std::function<bool()> cancel;
    };
    struct State {
        uint64_t done = 0;
        uint64_t total = 0;
        int filled = 0; // segments of the bar, 0..33 (33 and 32 both fill all of them)
        std::string remaining; // "Time remaining: 0:14:52" when timed, else empty
    };

    virtual ~cmcCloneProgress() = default;
    // Shows the window with its caption and a line saying what runs ("Writing to the receiver").
    virtual void Open(const std::string& caption, const std::string& phase, const Options& options) = 0;
    virtual void Update(const State& state) = 0;
    virtual void Close() = 0;
};
