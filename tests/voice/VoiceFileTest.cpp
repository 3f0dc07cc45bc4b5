// Sound data files, the voice track table and the texts of the track lists.
#include "image/cmcEeprom.h"
#include "tests/support/Responder.h"
#include "tests/support/Texts.h"
#include "voice/indIcfFile.h"
#include "voice/indVoiceMemory.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes in binary so that "\r\n" and "\n" line ends reach the file unchanged.
void spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A sound file spelled out independently of the writer: `sectors` declared, `bytes` of data
// lines of 16 (pattern i * 3 + 1), each line ended by `eol`.
std::string soundFile(uint32_t sectors, uint32_t bytes, const std::string& eol = "\r\n", const char* model = "2699")
{
    // The header is the model, "0001", the sector count in eight hex digits and "01", which the
    // Save test shows is the quality. For two sectors it reads "269900010000000201".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s0001%08X01", model, sectors);
    std::string text = buffer + eol + "#" + eol;
    // Each data line is an eight-digit offset, a two-digit count and that many bytes. The last
    // line is short when bytes is not a multiple of 16, so 1000 bytes end with an 8-byte line at
    // offset 3E0.
    for (uint32_t a = 0; a < bytes; a += 16) {
        uint32_t n = std::min<uint32_t>(16, bytes - a);
        std::snprintf(buffer, sizeof buffer, "%08X%02X", a, n);
        text += buffer;
        for (uint32_t i = 0; i < n; ++i) {
            std::snprintf(buffer, sizeof buffer, "%02X", uint8_t((a + i) * 3 + 1));
            text += buffer;
        }
        text += eol;
    }
    return text;
}

class VoiceFile : public ::testing::Test {
protected:
    // Builds a path inside the temporary folder, which is removed with the fixture.
    std::string Path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }

    testsupport::ScopedTexts texts_;
    // Records the message boxes so that tests can count them.
    testsupport::Responder boxes_;
    QTemporaryDir dir_;
};

} // namespace

TEST_F(VoiceFile, SaveWritesTheTrackAndLoadReadsItBackByteForByte)
{
    // A track starting off a multiple of 16 in the image: lines still break at offsets of 16.
    cmcEeprom image;
    image.SetSize(4096);
    for (int32_t a = 0; a < 4096; ++a)
        image.SetByte(a, uint8_t(a * 5 + a / 256));
    indIcfFile file;
    // Saves bytes 1000 to 2023, two sectors, at quality 2.
    ASSERT_EQ(file.Save(Path("t.icw"), image, 1000, 1000 + 1024 - 1, 2), 0);

    std::string text = slurp(Path("t.icw"));
    // The header line has 18 characters, followed by "\r\n#\r\n", so 23 characters come before the
    // first data line.
    EXPECT_EQ(text.substr(0, 23), "26990001000000020" "2\r\n#\r\n");
    // Offsets restart at zero for the track rather than at image address 1000.
    EXPECT_EQ(text.substr(23, 10), "0000000010");
    // 1024 bytes make 64 lines of 10 + 32 + 2 characters, so the total is 23 + 2816 = 2839.
    EXPECT_EQ(text.size(), 23 + 64 * (10 + 32 + 2));

    cmcEeprom track;
    uint8_t quality = 0;
    ASSERT_EQ(indIcfFile().Load(Path("t.icw"), track, quality), 0);
    EXPECT_EQ(quality, 2);
    ASSERT_EQ(track.GetSize(), 1024);
    for (int32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(track.GetByte(i), image.GetByte(1000 + i)) << i;

    uint32_t size = 0;
    EXPECT_EQ(indIcfFile().CheckHeader(Path("t.icw"), quality, size), 0);
    // CheckHeader reports the size from the declared sectors: 2 * 512.
    EXPECT_EQ(size, 1024u);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(VoiceFile, BadFilesGiveTheirCodeShowItAndLeaveTheTargetAlone)
{
    // The code 0 cases show the loader accepts LF line ends, a missing final line break and extra
    // lines between the header and the data. In the last case an extra 16-byte line at offset 0
    // brings the total to 1024 bytes but leaves 1008 to 1023 empty.
    std::string good = soundFile(2, 1024);
    struct Case {
        const char* name;
        std::string text;
        int code;
    } cases[] = {
        {"LF line ends", soundFile(2, 1024, "\n"), 0},
        {"last line without a line break", good.substr(0, good.size() - 2), 0},
        {"blank lines and comments between", good.substr(0, 23) + "\r\n#MapRev=1\r\n" + good.substr(23), 0},
        {"other model code", soundFile(2, 1024, "\r\n", "2698"), 3},
        {"other sub-code", "269900020000000201\r\n#\r\n", 4},
        {"short header", "2699000100000002\r\n", 6},
        {"no header", "", 6},
        {"1000 bytes for 2 sectors", soundFile(2, 1000), 8},
        {"zero sectors", "269900010000000001\r\n", 8},
        {"more sectors than the memory", "26990001FFFFFFFF01\r\n", 8},
        {"offset near the top", good + "FFFFFFFF0100\r\n", 8},
        {"count not matching", good + "000000000200\r\n", 6},
        {"not hex", good + "0000000001ZZ\r\n", 6},
        {"a line too long", good + std::string(800, '0') + "\r\n", 6},
        {"a byte twice, one missing", soundFile(2, 1008) + "0000000010" + std::string(32, '0') + "\r\n", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spit(Path("c.icw"), c.text);
        cmcEeprom track;
        // A three-byte track and quality 77 mark the targets, so a failed load shows that it wrote
        // neither.
        track.SetSize(3);
        uint8_t quality = 77;
        size_t before = boxes_.Boxes().size();
        EXPECT_EQ(indIcfFile().Load(Path("c.icw"), track, quality), c.code);
        // Each failing case shows exactly one box, and each good case shows none.
        EXPECT_EQ(boxes_.Boxes().size(), before + (c.code ? 1 : 0));
        if (c.code) {
            EXPECT_EQ(track.GetSize(), 3);
            EXPECT_EQ(quality, 77);
        } else {
            EXPECT_EQ(track.GetSize(), 1024);
            // The last byte is 1023 * 3 + 1 = 3070, kept as its low byte 254.
            EXPECT_EQ(track.GetByte(1023), uint8_t(1023 * 3 + 1));
        }
    }
    cmcEeprom track;
    uint8_t quality = 0;
    // A file that does not exist gives code 1 and its own message.
    EXPECT_EQ(indIcfFile().Load(Path("missing.icw"), track, quality), 1);
    EXPECT_EQ(boxes_.Boxes().back().text, "File error.\n\nCannot open the file.");
}

TEST_F(VoiceFile, AFailedSaveKeepsTheOldFile)
{
    spit(Path("keep.icw"), "old");
    cmcEeprom image;
    image.SetSize(512);
    // The folder is the target: nothing can replace it, and the file beside it stays.
    EXPECT_NE(indIcfFile().Save(dir_.path().toStdString(), image, 0, 511, 1), 0);
    EXPECT_EQ(slurp(Path("keep.icw")), "old");
    // Last address 1000 lies past the 512-byte image. Code 2 comes back and the existing file
    // keeps its text, so the range is refused before the file is replaced.
    EXPECT_EQ(indIcfFile().Save(Path("keep.icw"), image, 0, 1000, 1), 2);
    EXPECT_EQ(slurp(Path("keep.icw")), "old");
}

TEST_F(VoiceFile, TrackTextsAndSlots)
{
    indTrackSlot slot{"/x/Morning.icw", 1, 4096};
    // 4096 bytes at quality 1 show as one second.
    EXPECT_EQ(indVoiceMemory::TimeText(slot), "0:00:01");
    EXPECT_EQ(indVoiceMemory::SizeText(slot.size), "4,096");
    // This is the whole sound memory size that the file list's size label shows as its limit.
    EXPECT_EQ(indVoiceMemory::SizeText(32194048), "32,194,048");
    EXPECT_EQ(indVoiceMemory::SizeText(512), "512");
    EXPECT_EQ(indVoiceMemory::QualityText(0), "Long Time");
    // Quality 255, the value of an empty slot, has no text.
    EXPECT_EQ(indVoiceMemory::QualityText(255), "");
    // The folder and the .icw extension are dropped.
    EXPECT_EQ(indVoiceMemory::DisplayName(slot.name), "Morning");
}

TEST_F(VoiceFile, LoadedFilesFillTheImageBackToBackAndTheTableFollows)
{
    spit(Path("a.icw"), soundFile(2, 1024));
    spit(Path("b.icw"), soundFile(1, 512));
    indVoiceMemory voice;
    // Files go back to back: a.icw fills sectors 0-1 and b.icw sector 2, so b starts at byte 1024
    // with 0 * 3 + 1 = 1.
    ASSERT_EQ(voice.LoadFiles({Path("a.icw"), Path("b.icw")}), 0);
    EXPECT_EQ(voice.Image().GetByte(1023), uint8_t(1023 * 3 + 1));
    EXPECT_EQ(voice.Image().GetByte(1024), 1);
    // Byte 1536, past the three loaded sectors, stays erased.
    EXPECT_EQ(voice.Image().GetByte(1536), 0xFF);
    EXPECT_EQ(voice.Slots()[1].name, Path("b.icw"));
    EXPECT_EQ(voice.Slots()[1].size, 512u);

    cmcEeprom memory;
    memory.SetSize(38185);
    // Writes the slots' table into the document. Byte 29343 (0x729F) holds the last end plus one,
    // and byte 30311 (0x7667) holds the flag set to 1.
    voice.ApplyDirectory(memory);
    EXPECT_EQ(VoiceTrackCount(memory), 2);
    EXPECT_EQ(VoiceTrackEnd(memory, 1), 3);
    EXPECT_EQ(memory.GetByte(29343), 4); // the last end + 1
    EXPECT_EQ(memory.GetByte(30311), 1);

    // A failing file among them changes nothing, not even the files loaded before it.
    spit(Path("bad.icw"), soundFile(2, 1000));
    // The second file fails with code 8 (1000 bytes for 2 sectors), and neither the slots nor the
    // image change.
    EXPECT_EQ(voice.LoadFiles({Path("b.icw"), Path("bad.icw")}), 8);
    EXPECT_EQ(voice.Slots()[0].name, Path("a.icw"));
    EXPECT_EQ(voice.Image().GetByte(1024), 1);

    // Saving track 1 again gives the same file as the one loaded.
    ASSERT_EQ(voice.SaveTrack(1, memory, Path("again.icw")), 0);
    EXPECT_EQ(slurp(Path("again.icw")), soundFile(1, 512));
    EXPECT_EQ(voice.Slots()[1].name, Path("again.icw"));
}
