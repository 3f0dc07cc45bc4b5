// The file list of Open Sound Data without its window: moving, deleting and adding rows, the
// status lines and the limits checked on add and on OK.
#include "tests/support/Responder.h"
#include "tests/support/Texts.h"
#include "voice/indSoundFileList.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// A sound file of `sectors` sectors whose every byte is `tag`; without `dataLines` only its
// header is right.
void writeSoundFile(const std::string& path, uint32_t sectors, uint8_t tag, bool dataLines = true)
{
    std::ofstream out(path, std::ios::binary);
    char line[64];
    std::snprintf(line, sizeof line, "26990001%08X01\r\n#\r\n", sectors);
    out << line;
    for (uint32_t a = 0; dataLines && a < sectors * 512; a += 16) {
        std::snprintf(line, sizeof line, "%08X10", a);
        out << line;
        for (int i = 0; i < 16; ++i) {
            std::snprintf(line, sizeof line, "%02X", tag);
            out << line;
        }
        out << "\r\n";
    }
}

class SoundFileList : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    // Files named by a running number, their bytes that number; one sector each unless told otherwise.
    std::vector<std::string> Files(int n, uint32_t sectors = 1, bool dataLines = true)
    {
        std::vector<std::string> files;
        for (int i = 0; i < n; ++i) {
            files.push_back(Path(std::to_string(next_++) + ".icw"));
            writeSoundFile(files.back(), sectors, uint8_t(next_ - 1), dataLines);
        }
        return files;
    }
    static std::vector<std::string> Names(const indSoundFileList& list)
    {
        std::vector<std::string> names;
        for (const indTrackSlot& row : list.Rows())
            names.push_back(indVoiceMemory::DisplayName(row.name));
        return names;
    }

    testsupport::ScopedTexts texts_;
    testsupport::Responder boxes_;
    QTemporaryDir dir_;
    indVoiceMemory voice_;
    int next_ = 0;
};

} // namespace

TEST_F(SoundFileList, UpDownAndDeleteMoveTheSelectedRowsAsABlock)
{
    struct Case {
        const char* action;
        std::vector<int> selected;
        std::vector<std::string> order;
        std::vector<int> selectedAfter;
    } cases[] = {
        {"up", {2}, {"0", "2", "1", "3", "4"}, {1}},
        {"up", {0}, {"0", "1", "2", "3", "4"}, {0}},
        {"up", {0, 1, 3}, {"0", "1", "3", "2", "4"}, {0, 1, 2}},
        {"up", {4, 2, 3}, {"0", "2", "3", "4", "1"}, {1, 2, 3}},
        {"up", {7, -1}, {"0", "1", "2", "3", "4"}, {}},
        {"down", {1}, {"0", "2", "1", "3", "4"}, {2}},
        {"down", {4}, {"0", "1", "2", "3", "4"}, {4}},
        {"down", {0, 3, 4}, {"1", "0", "2", "3", "4"}, {1, 3, 4}},
        {"down", {0, 1}, {"2", "0", "1", "3", "4"}, {1, 2}},
        {"delete", {1, 3}, {"0", "2", "4"}, {1}},
        {"delete", {4}, {"0", "1", "2", "3"}, {3}},
        {"delete", {}, {"0", "1", "2", "3", "4"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + testing::PrintToString(c.selected));
        next_ = 0;
        indSoundFileList list(voice_);
        list.Add(Files(5));
        std::string action = c.action;
        std::vector<int> after = action == "up"     ? list.MoveUp(c.selected)
                                 : action == "down" ? list.MoveDown(c.selected)
                                                    : list.Delete(c.selected);
        EXPECT_EQ(Names(list), c.order);
        EXPECT_EQ(after, c.selectedAfter);
    }
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(SoundFileList, StartsWithTheTracksFromFilesAndAddsOnlySoundFilesUpTo99)
{
    ASSERT_EQ(voice_.LoadFiles(Files(2, 2)), 0);
    // A track read from the receiver has no file: it is not listed.
    voice_.Slots()[2] = indTrackSlot{"", 1, 512};
    indSoundFileList list(voice_);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(list.CountText(), "File Num : 2/32Files");
    EXPECT_EQ(list.SizeText(), "File Size : 2,048/32,194,048bytes");

    // A file that is not a sound file shows its error and stays out; the others go in.
    std::vector<std::string> files = Files(2);
    std::ofstream(Path("clone.icw")) << "269800010000000101\r\n";
    files.insert(files.begin() + 1, Path("clone.icw"));
    EXPECT_TRUE(list.Add(files));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"0", "1", "2", "3"}));
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, "File error.\n\nIllegal data.");

    // 99 rows at most, counted before any file is looked at: nothing of a larger choice goes in.
    EXPECT_TRUE(list.Add(Files(94, 1, false)));
    EXPECT_EQ(list.Count(), 98);
    EXPECT_FALSE(list.Add(Files(2)));
    EXPECT_EQ(list.Count(), 98);
    EXPECT_EQ(boxes_.Boxes().back().text, "Cannot add to a list.(Up to 99)");
    EXPECT_TRUE(list.Add(Files(1)));
    EXPECT_EQ(list.Count(), 99);
    EXPECT_EQ(list.CountText(), "File Num : 99/32Files");
    EXPECT_TRUE(list.TooManyFiles());
    EXPECT_FALSE(list.TooLarge());
}

TEST_F(SoundFileList, OkLoadsAllInListOrderOrNothing)
{
    ASSERT_EQ(voice_.LoadFiles(Files(1, 1)), 0);
    const uint8_t firstByte = voice_.Image().GetByte(0);

    // 33 files: the count line is over its limit, and OK refuses and loads nothing.
    indSoundFileList list(voice_);
    list.Add(Files(32, 1, false));
    EXPECT_TRUE(list.TooManyFiles());
    EXPECT_FALSE(list.Load());
    EXPECT_EQ(boxes_.Boxes().back().text, "You are attempting to select too many files.");
    EXPECT_EQ(boxes_.Boxes().back().icon, platform::Icon::Exclamation);

    // Two files of the whole memory's size: the size line is over, and so is OK.
    indSoundFileList big(voice_);
    big.Delete({0});
    big.Add(Files(2, 62879, false));
    EXPECT_FALSE(big.TooManyFiles());
    EXPECT_TRUE(big.TooLarge());
    EXPECT_EQ(big.SizeText(), "File Size : 64,388,096/32,194,048bytes");
    EXPECT_FALSE(big.Load());
    EXPECT_EQ(boxes_.Boxes().back().text, "There is no data space.");

    // A listed file whose data is bad: its error, its row told, and still nothing changes.
    indSoundFileList bad(voice_);
    bad.Add(Files(1, 1, false));
    size_t before = boxes_.Boxes().size();
    int failed = -1;
    EXPECT_FALSE(bad.Load(&failed));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(boxes_.Boxes().size(), before + 1);
    EXPECT_EQ(voice_.Image().GetByte(0), firstByte);
    EXPECT_EQ(voice_.Slots()[0].size, 512u);
    EXPECT_EQ(voice_.Slots()[1].size, 0u);

    // Reordered, then loaded: the tracks follow the list.
    indSoundFileList good(voice_);
    std::vector<std::string> files = Files(2, 2);
    good.Add(files);
    EXPECT_EQ(good.MoveUp({2}), std::vector<int>{1});
    EXPECT_EQ(good.MoveUp({1}), std::vector<int>{0});
    ASSERT_TRUE(good.Load());
    EXPECT_EQ(voice_.Slots()[0].name, files[1]);
    EXPECT_EQ(voice_.Slots()[1].size, 512u);
    EXPECT_EQ(voice_.Slots()[2].name, files[0]);
    EXPECT_EQ(voice_.Image().GetByte(0), uint8_t(next_ - 1));
    EXPECT_EQ(voice_.Image().GetByte(1024), firstByte);
    EXPECT_EQ(voice_.Image().GetByte(1536), uint8_t(next_ - 2));
    EXPECT_EQ(voice_.Image().GetByte(2560), 0xFF);
}
