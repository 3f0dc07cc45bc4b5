// Undo and redo over an image: steps of changed bytes, back and forth byte for byte.
#include "image/cmcEditHistory.h"
#include "image/cmcEeprom.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const cmcEeprom& image)
{
    return std::vector<uint8_t>(image.Data(), image.Data() + image.GetSize());
}

class EditHistory : public testing::Test {
protected:
    EditHistory()
    {
        image_.SetSize(38185);
        for (int32_t i = 0; i < image_.GetSize(); ++i)
            image_.SetByte(i, uint8_t(i * 7));
        history_.Reset(image_);
    }
    void write(int32_t address, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            image_.SetByte(address++, b);
    }

    cmcEeprom image_;
    cmcEditHistory history_;
};

TEST_F(EditHistory, UndoingEveryStepAndRedoingThemEndsWhereEachStarted)
{
    std::mt19937 random(14);
    std::vector<std::vector<uint8_t>> states{bytesOf(image_)};
    for (int step = 0; step < 150; ++step) {
        // Scattered bytes, runs, and a change right at either end of the image.
        for (int n = 0; n < 1 + step % 40; ++n)
            image_.SetByte(int32_t(random() % uint32_t(image_.GetSize())), uint8_t(random()));
        if (step % 25 == 0) {
            image_.SetByte(0, uint8_t(step));
            image_.SetByte(image_.GetSize() - 1, uint8_t(step));
        }
        ASSERT_TRUE(history_.Record(image_));
        states.push_back(bytesOf(image_));
    }
    EXPECT_FALSE(history_.Record(image_)) << "nothing changed, no step";
    EXPECT_EQ(history_.UndoCount(), 150u);

    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(history_.Undo(image_));
        ASSERT_EQ(bytesOf(image_), states[i - 1]) << i;
    }
    EXPECT_FALSE(history_.Undo(image_));
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history_.Redo(image_));
        ASSERT_EQ(bytesOf(image_), states[i]) << i;
    }
    EXPECT_FALSE(history_.Redo(image_));
}

TEST_F(EditHistory, ANewStepDropsTheRedoesAndPendingChangesAreAStepOfTheirOwn)
{
    const std::vector<uint8_t> start = bytesOf(image_);
    write(100, {1, 2, 3});
    history_.Record(image_);
    const std::vector<uint8_t> first = bytesOf(image_);
    write(200, {4});
    history_.Record(image_);
    history_.Undo(image_);
    EXPECT_EQ(bytesOf(image_), first);
    write(300, {5}); // an edit after an undo: nothing to redo any more
    EXPECT_FALSE(history_.Redo(image_));
    EXPECT_FALSE(history_.CanRedo());
    // Undo takes back the unrecorded edit first, then the step before it.
    write(400, {6});
    history_.Undo(image_);
    EXPECT_EQ(bytesOf(image_)[400], start[400]);
    EXPECT_EQ(bytesOf(image_)[300], 5);
    history_.Undo(image_);
    history_.Undo(image_);
    EXPECT_EQ(bytesOf(image_), start);
}

TEST_F(EditHistory, GroupsDepthAndIgnoredAreas)
{
    // A group is one step however many changes it gathers.
    const std::vector<uint8_t> start = bytesOf(image_);
    history_.BeginGroup();
    for (int row = 0; row < 100; ++row) {
        write(row * 22, {uint8_t(row), 0xAA});
        EXPECT_FALSE(history_.Record(image_));
    }
    history_.EndGroup(image_);
    EXPECT_EQ(history_.UndoCount(), 1u);
    history_.Undo(image_);
    EXPECT_EQ(bytesOf(image_), start);

    // Derived bytes are neither recorded nor put back.
    history_.Ignore(32768, 37967);
    write(32768, {9, 9});
    EXPECT_FALSE(history_.Record(image_));
    write(10, {1});
    write(32770, {8});
    history_.Record(image_);
    history_.Undo(image_);
    EXPECT_EQ(image_.GetByte(32770), 8);
    EXPECT_EQ(image_.GetByte(10), start[10]);

    // The oldest steps go beyond the depth.
    cmcEditHistory shallow(3);
    shallow.Reset(image_);
    for (uint8_t n = 0; n < 5; ++n) {
        write(50, {n});
        shallow.Record(image_);
    }
    EXPECT_EQ(shallow.UndoCount(), 3u);
    while (shallow.Undo(image_)) {
    }
    EXPECT_EQ(image_.GetByte(50), 1);
}

} // namespace
