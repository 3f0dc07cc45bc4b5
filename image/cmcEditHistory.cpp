/*
 * Keeps undo and redo as steps of byte runs, each found by comparing the image with a snapshot of
 * its last known state. Record turns the differences into one step, updates the snapshot and
 * clears redo; Undo and Redo apply a step backwards or forwards and keep the snapshot in step with
 * the image. Addresses given to Ignore are left out both when recording and when applying. While a
 * group is open, Record does nothing, and EndGroup records the group's changes as one step.
 */
#include "image/cmcEditHistory.h"

#include "image/cmcEeprom.h"

#include <algorithm>

namespace {
// Differing bytes closer than this share a run: fewer, slightly longer runs.
constexpr int32_t kJoinGap = 8;
} // namespace

// Ranges are inclusive at both ends; overlapping or repeated ranges are allowed.
void cmcEditHistory::Ignore(int32_t first, int32_t last) { ignored_.emplace_back(first, last); }

bool cmcEditHistory::ignored(int32_t address) const
{
    return std::any_of(ignored_.begin(), ignored_.end(),
                       [address](const auto& range) { return address >= range.first && address <= range.second; });
}

void cmcEditHistory::Reset(const cmcEeprom& image)
{
    undo_.clear();
    redo_.clear();
    const uint8_t* bytes = image.Data();
    snapshot_.assign(bytes, bytes + (bytes ? image.GetSize() : 0));
}

bool cmcEditHistory::Record(const cmcEeprom& image)
{
    if (groupDepth_ > 0)
        return false;
    const int32_t size = image.GetSize();
    // Images of different sizes cannot be compared byte by byte, so the history restarts and all
    // undo and redo steps are lost.
    if (size_t(size) != snapshot_.size()) {
        Reset(image);
        return false;
    }
    const uint8_t* now = image.Data();
    Step step;
    for (int32_t at = 0; at < size; ++at) {
        if (now[at] == snapshot_[size_t(at)] || ignored(at))
            continue;
        // A run ends where kJoinGap bytes in a row are the same again.
        int32_t end = at + 1, same = 0;
        // Differences at 10 and 14, with 11..13 and 15..22 the same: the counter reaches 3, drops
        // to 0 at 14, then reaches 8 at 22, so end is 23 and becomes 15, giving one run of 10..14.
        while (end < size && same < kJoinGap) {
            same = now[end] == snapshot_[size_t(end)] || ignored(end) ? same + 1 : 0;
            ++end;
        }
        end -= same;
        Run run;
        run.address = at;
        run.before.assign(snapshot_.begin() + at, snapshot_.begin() + end);
        run.after.assign(now + at, now + end);
        step.push_back(std::move(run));
        at = end - 1;
    }
    if (step.empty())
        return false;
    // Ignored bytes keep their old snapshot value and are never seen as edits.
    for (const Run& run : step)
        for (size_t i = 0; i < run.after.size(); ++i)
            if (!ignored(run.address + int32_t(i)))
                snapshot_[size_t(run.address) + i] = run.after[i];
    undo_.push_back(std::move(step));
    // Once depth_ steps are held, the oldest step is dropped.
    if (undo_.size() > depth_)
        undo_.pop_front();
    redo_.clear();
    return true;
}

void cmcEditHistory::EndGroup(const cmcEeprom& image)
{
    if (groupDepth_ > 0 && --groupDepth_ == 0)
        Record(image);
}

void cmcEditHistory::apply(const Step& step, cmcEeprom& image, bool forward)
{
    for (const Run& run : step) {
        const std::vector<uint8_t>& bytes = forward ? run.after : run.before;
        for (size_t i = 0; i < bytes.size(); ++i) {
            const int32_t address = run.address + int32_t(i);
            if (ignored(address))
                continue;
            image.SetByte(address, bytes[i]);
            // Updating the snapshot keeps the next Record from seeing the applied bytes as a new
            // edit.
            snapshot_[size_t(address)] = bytes[i];
        }
    }
}

bool cmcEditHistory::Undo(cmcEeprom& image)
{
    // Edits not yet recorded become a step first, so they are the first thing undone.
    Record(image);
    if (undo_.empty())
        return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    apply(step, image, false);
    redo_.push_back(std::move(step));
    return true;
}

bool cmcEditHistory::Redo(cmcEeprom& image)
{
    // An edit since the last undo would have dropped what could be redone.
    if (Record(image) || redo_.empty())
        return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    apply(step, image, true);
    undo_.push_back(std::move(step));
    return true;
}
