#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class cmcEeprom;

// Undo and redo over a document image. The history keeps a copy of the image as it stood after
// the last step; recording compares the image with it and keeps, as one step, only the runs of
// bytes that differ, before and after. Areas derived from the rest (the owner rebuilds them after
// a step) can be left out. A group gathers everything until its end into one step. It holds at
// most its depth of steps, dropping the oldest; any new step drops what could be redone.
class cmcEditHistory {
public:
    static constexpr size_t kDefaultDepth = 1000;

    explicit cmcEditHistory(size_t depth = kDefaultDepth) : depth_(depth) {}

    // Bytes first..last are never recorded nor put back.
    void Ignore(int32_t first, int32_t last);
    // Forgets every step: the history starts from the image as it is now.
    void Reset(const cmcEeprom& image);
    // One step of what changed since the last one; false when nothing did, or inside a group.
    bool Record(const cmcEeprom& image);
    // Groups nest; the outermost end records the step.
    void BeginGroup() { ++groupDepth_; }
    void EndGroup(const cmcEeprom& image);

    [[nodiscard]] bool CanUndo() const { return !undo_.empty(); }
    [[nodiscard]] bool CanRedo() const { return !redo_.empty(); }
    [[nodiscard]] size_t UndoCount() const { return undo_.size(); }
    [[nodiscard]] size_t RedoCount() const { return redo_.size(); }

    // The image as before the last step, or as after the step undone last. Changes not recorded
    // yet become a step first. False when there is nothing to undo or redo.
    bool Undo(cmcEeprom& image);
    bool Redo(cmcEeprom& image);

private:
    struct Run {
        int32_t address = 0;
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;
    };
    using Step = std::vector<Run>;

    [[nodiscard]] bool ignored(int32_t address) const;
    void apply(const Step& step, cmcEeprom& image, bool forward);

    size_t depth_;
    int groupDepth_ = 0;
    std::vector<std::pair<int32_t, int32_t>> ignored_;
    std::vector<uint8_t> snapshot_;
    std::deque<Step> undo_;
    std::vector<Step> redo_;
};
