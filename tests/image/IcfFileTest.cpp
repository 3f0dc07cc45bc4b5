/*
 * Tests writing and reading clone files of the image, both through clonemap's WriteFile and
 * ReadChecked, which also show message boxes, and directly through cmcIcfFile's Write, Read and
 * CheckCoverage. A document image gets a pattern, a comment and the format tag, and expectedFile
 * renders the exact text it must produce, so the writer is checked against an independent
 * spelling. Each read case edits that good text and records three codes: the reader alone, the
 * coverage check after a successful read, and the whole open sequence. A failed read or open must
 * leave the target image as it was and show exactly one box. Failing saves run in child processes
 * and must leave the old file and no stray files behind.
 */
#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "image/cmcIcfFile.h"
#include "shell/indMain.h"
#include "tests/support/Responder.h"
#include "tests/support/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int32_t kImageSize = int32_t(indMain::kImageSize);
// Bytes below this address are the ones a file carries: 30528 is 1908 lines of 16 bytes.
constexpr int32_t kMapEnd = 30528;

// A document: a pattern over the memory map, a clone comment, the format tag, and bytes above
// the map that no file may carry.
void makeDocument(cmcEeprom& image)
{
    image.SetSize(kImageSize);
    for (int32_t a = 0; a < kMapEnd; ++a)
        image.SetByte(a, uint8_t(a * 7 + a / 256));
    const std::string comment = "ABCD            ";
    image.Write(clonemap::kCommentAddress, reinterpret_cast<const uint8_t*>(comment.data()), 16);
    image.Write(clonemap::kFormatTagAddress, reinterpret_cast<const uint8_t*>(clonemap::kFormatTag.data()), 16);
    // Fills the bytes above the map with 0x11, so a read into a cleared scratch image shows 0
    // there instead.
    for (int32_t a = kMapEnd; a < kImageSize; ++a)
        image.SetByte(a, 0x11);
}

// The file the program must write for an image, spelled out here independently of the writer.
std::string expectedFile(const cmcEeprom& image, const std::string& comment)
{
    // Starts with model 2699 and sub-code 0001, then a # line carrying the comment.
    std::string text = "26990001\r\n#" + comment + "\r\n";
    char buffer[8];
    for (int32_t a = 0; a < kMapEnd; a += 16) {
        // Each data line is a 4-digit address, the count 10 (16 bytes) and 32 hex digits, 38
        // characters in all. The 8-byte buffer holds the 6 characters plus the terminator.
        std::snprintf(buffer, sizeof buffer, "%04X10", unsigned(a));
        text += buffer;
        for (int32_t i = 0; i < 16; ++i) {
            std::snprintf(buffer, sizeof buffer, "%02X", image.GetByte(a + i));
            text += buffer;
        }
        text += "\r\n";
    }
    return text;
}

bool sameMap(const cmcEeprom& a, const cmcEeprom& b)
{
    for (int32_t i = 0; i < kMapEnd; ++i)
        if (a.GetByte(i) != b.GetByte(i))
            return false;
    return true;
}

// Maps each code to its box text; any code not listed here gives the illegal-data text.
std::string expectedBox(int code)
{
    switch (code) {
    case 1:
        return "File error.\n\nCannot open the file.";
    case 2:
        return "File error.\n\nCannot access the file.";
    case 7:
        return "File error.\n\nThere is not enough data.";
    default:
        return "File error.\n\nIllegal data.";
    }
}

class IcfFile : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        makeDocument(document_);
        good_ = expectedFile(document_, "ABCD");
    }

    std::string path(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }

    std::string save(const char* name, const std::string& content) const
    {
        QFile file(QString::fromStdString(path(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), qint64(content.size()));
        return path(name);
    }

    static std::string load(const std::string& name)
    {
        QFile file(QString::fromStdString(name));
        if (!file.open(QIODevice::ReadOnly))
            return "(missing)";
        return file.readAll().toStdString();
    }

    // Includes hidden entries, so a leftover temporary file whose name starts with a dot would
    // still show up.
    [[nodiscard]] QStringList entries() const { return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    // An ASSERT failure here returns only from this helper, not from the calling test.
    static void expectOneBox(const testsupport::Responder& responder, int code)
    {
        ASSERT_EQ(responder.Boxes().size(), 1u);
        const platform::MessageRequest& box = responder.Boxes()[0];
        EXPECT_EQ(box.text, expectedBox(code));
        EXPECT_EQ(box.caption, "Pelrun");
        EXPECT_EQ(box.icon, platform::Icon::Exclamation);
        EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    }

    testsupport::ScopedTexts texts_;
    QTemporaryDir dir_;
    cmcEeprom document_;
    std::string good_;
};

TEST_F(IcfFile, WritesTheDocumentInTheExactFormat)
{
    testsupport::Responder responder;
    std::string name = path("doc.icf");
    EXPECT_EQ(clonemap::WriteFile(name, document_), 0);
    std::string written = load(name);
    EXPECT_EQ(written, good_);

    // 1908 data lines of 38 characters, CR LF after every line, nothing after the last.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1910);
    // Header "26990001" plus CR LF is 10 bytes, "#ABCD" plus CR LF is 7 bytes, and each data line
    // is 38 characters plus CR LF.
    EXPECT_EQ(written.size(), 10u + 7u + 1908u * 40u);
    EXPECT_EQ(entries(), QStringList{"doc.icf"});
    EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(IcfFile, LinesNeverCrossARowAndStopAtTheEndPair)
{
    cmcEeprom image;
    image.SetSize(64);
    for (int32_t a = 0; a < 64; ++a)
        image.SetByte(a, uint8_t(a));
    cmcIcfFile file;
    file.SetImage(&image);
    file.SetModel(0xABCD, 0x12);
    // The CR and LF in the comment come out as spaces, giving "# x  y".
    file.SetComment(" x\r\ny"); // a line break must not start a data line
    // Range 5–20 is split at the row boundary into 11 bytes at 5 (count 0B) and 5 bytes at 16
    // (count 05). Range 40–40 becomes one line of count 01. The pair 1, 0 ends the list, so range
    // 0–63 is never written.
    const IcfRange ranges[] = {{5, 20}, {40, 40}, {1, 0}, {0, 63}};
    EXPECT_EQ(file.Write(path("small.icf"), ranges), 0);
    EXPECT_EQ(load(path("small.icf")), "ABCD0012\r\n# x  y\r\n"
                                       "00050B05060708090A0B0C0D0E0F\r\n"
                                       "0010051011121314\r\n"
                                       "00280128\r\n");
}

TEST_F(IcfFile, CloneCommentShowsPrintablesWithoutTrailingSpaces)
{
    struct Case {
        std::string field; // 16 bytes at the comment address
        std::string line;
    };
    // Control bytes, 0x7F and 0x80 each show as a space; leading and inner spaces stay; trailing
    // spaces are trimmed. A field of all spaces or all zero bytes gives an empty line.
    const Case cases[] = {
        {"ABCD            ", "ABCD"},
        {"  Lead  and tail", "  Lead  and tail"},
        {std::string("\x01" "AB\x7F\x80\x1F" "C         ", 16), " AB   C"},
        {std::string(16, ' '), ""},
        {std::string(16, '\0'), ""},
    };
    for (const Case& c : cases) {
        document_.Write(clonemap::kCommentAddress, reinterpret_cast<const uint8_t*>(c.field.data()), 16);
        EXPECT_EQ(clonemap::CloneComment(document_), c.line) << c.line;
    }
}

// Codes of one file through the reader, the coverage check and the whole open sequence.
struct ReadCase {
    const char* name;
    std::function<std::string(std::string)> edit; // of the good file's text
    int read;
    // -1 marks a case where coverage is not checked because the read already failed.
    int coverage; // after a successful read
    int open;
};

// Line numbers start at 0. Only the text before the CR LF is replaced, so this assumes CRLF line
// ends and keeps the line break.
std::string replaceLine(std::string text, int line, const std::string& with)
{
    size_t start = 0;
    for (int i = 0; i < line; ++i)
        start = text.find('\n', start) + 1;
    size_t end = text.find("\r\n", start);
    return text.replace(start, end - start, with);
}

std::string insertBeforeLine(std::string text, int line, const std::string& what)
{
    size_t start = 0;
    for (int i = 0; i < line; ++i)
        start = text.find('\n', start) + 1;
    return text.insert(start, what);
}

std::string dataLine(int32_t address, int count, const char* digits)
{
    char head[8];
    // The count is printed in hex, so count 16 appears as 10.
    std::snprintf(head, sizeof head, "%04X%02X", unsigned(address), unsigned(count));
    std::string line = head;
    for (int i = 0; i < count; ++i)
        line += digits;
    return line + "\r\n";
}

const int kLastLine = 1909; // the line of address 30512, which holds the format tag

const ReadCase kReadCases[] = {
    {"good", [](std::string t) { return t; }, 0, 0, 0},
    {"sub-code 2", [](std::string t) { return t.replace(0, 8, "26990002"); }, 4, -1, 4},
    {"model 2698", [](std::string t) { return t.replace(0, 8, "26980001"); }, 3, -1, 3},
    {"7-character header", [](std::string t) { return t.replace(0, 8, "2699000"); }, 6, -1, 6},
    {"9-character header", [](std::string t) { return t.replace(0, 8, "269900010"); }, 6, -1, 6},
    {"header not hex", [](std::string t) { return t.replace(0, 8, "2699000G"); }, 6, -1, 6},
    {"empty file", [](std::string) { return std::string(); }, 6, -1, 6},
    {"header only", [](std::string) { return std::string("26990001\r\n"); }, 0, 7, 8},
    // The format tag line is the last one, so the open sequence refuses the tag first.
    {"data stops at 30511", [](std::string t) { return replaceLine(t, kLastLine, "#"); }, 0, 7, 8},
    {"a line missing inside", [](std::string t) { return replaceLine(t, 100, "# gone"); }, 0, 7, 7},
    {"line at 30528", [](std::string t) { return t + dataLine(30528, 16, "00"); }, 0, 8, 8},
    {"line at 38185", [](std::string t) { return t + dataLine(38185, 1, "FF"); }, 8, -1, 8},
    {"line across the image end", [](std::string t) { return t + dataLine(38176, 16, "FF"); }, 8, -1, 8},
    {"lowercase hex",
     [](std::string t) {
         // Starts after the second CR LF, so only the data lines are lowercased.
         size_t data = t.find("\r\n", t.find("\r\n") + 2) + 2;
         for (size_t i = data; i < t.size(); ++i)
             t[i] = char(std::tolower(static_cast<unsigned char>(t[i])));
         return t;
     },
     0, 0, 0},
    {"odd length", [](std::string t) { return replaceLine(t, 5, "003010" + std::string(31, 'A')); }, 6, -1, 6},
    {"count mismatch", [](std::string t) { return replaceLine(t, 5, "00300F" + std::string(32, 'A')); }, 6, -1, 6},
    {"count 0", [](std::string t) { return replaceLine(t, 5, "00300000"); }, 6, -1, 6},
    {"count FF, line too long", [](std::string t) { return t + "0000FF" + std::string(512, '0') + "\r\n"; }, 6, -1, 6},
    {"not hex", [](std::string t) { return replaceLine(t, 5, "003010" + std::string(31, 'A') + "G"); }, 6, -1, 6},
    {"trailing blank", [](std::string t) { return replaceLine(t, 5, "003010" + std::string(32, 'A') + " "); }, 6, -1, 6},
    {"empty line", [](std::string t) { return insertBeforeLine(t, 50, "\r\n"); }, 6, -1, 6},
    {"empty LF line", [](std::string t) { return insertBeforeLine(t, 50, "\n"); }, 6, -1, 6},
    {"no final line break", [](std::string t) { return t.substr(0, t.size() - 2); }, 0, 0, 0},
    {"LF line ends",
     [](std::string t) {
         std::string out;
         for (char c : t)
             if (c != '\r')
                 out += c;
         return out;
     },
     0, 0, 0},
    {"# lines anywhere",
     [](std::string t) {
         t = insertBeforeLine(t, 1000, "#between data lines\r\n");
         t = insertBeforeLine(t, 2, "#" + std::string(2000, 'x') + "\r\n");
         return t + "# at the end\r\n";
     },
     0, 0, 0},
};

TEST_F(IcfFile, ReadChecksAndCodes)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        std::string name = save("case.icf", c.edit(good_));

        // The reader alone, into an image holding something else: a failure restores it.
        testsupport::Responder reading;
        cmcEeprom image, before;
        // Fills the image with 0x5A so that a failed read putting the old bytes back is visible.
        image.SetSize(kImageSize);
        image.Fill(0x5A);
        before.Assign(image);
        cmcIcfFile file;
        file.SetImage(&image);
        // 9881 is 0x2699, and with sub-code 1 this matches the good header "26990001".
        file.SetModel(9881, 1);
        EXPECT_EQ(file.Read(name), c.read);
        if (c.read != 0) {
            EXPECT_TRUE(image.IsSame(before));
            expectOneBox(reading, c.read);
        } else {
            EXPECT_EQ(file.CheckCoverage(clonemap::kRanges), c.coverage);
            EXPECT_TRUE(reading.Boxes().empty()); // the caller shows coverage failures
        }

        // The open sequence: one message, and the document untouched unless all passed.
        testsupport::Responder opening;
        cmcEeprom doc;
        doc.SetSize(kImageSize);
        doc.Fill(0x5A);
        EXPECT_EQ(clonemap::ReadChecked(name, doc), c.open);
        if (c.open == 0) {
            EXPECT_TRUE(sameMap(doc, document_));
            EXPECT_EQ(doc.GetByte(kMapEnd), 0) << "bytes above the map come from the cleared scratch image";
            EXPECT_TRUE(opening.Boxes().empty());
        } else {
            EXPECT_TRUE(doc.IsSame(before));
            expectOneBox(opening, c.open);
        }
    }
}

TEST_F(IcfFile, ASourceWithoutLineEndsIsRefusedAtOnce)
{
    // A device chosen in the file dialog never ends; its first line is judged by its start.
    testsupport::Responder responder;
    cmcEeprom image;
    image.SetSize(kImageSize);
    // /dev/zero never yields a line end, so the reader must judge the first line by its start; it
    // refuses with code 6 and one box.
    EXPECT_EQ(clonemap::ReadChecked("/dev/zero", image), 6);
    expectOneBox(responder, 6);
}

TEST_F(IcfFile, LaterLinesOverwriteEarlierOnes)
{
    // A line for address 16 filled with EE is placed before the first data line, and the real line
    // for 16 later overwrites it. A final 2-byte line sets 20 and 21 to C3.
    std::string name = save("twice.icf", insertBeforeLine(good_, 2, dataLine(16, 16, "EE")) + dataLine(20, 2, "C3"));
    cmcEeprom image;
    image.SetSize(kImageSize);
    ASSERT_EQ(clonemap::ReadChecked(name, image), 0);
    for (int32_t a = 16; a < 32; ++a) {
        uint8_t expected = (a == 20 || a == 21) ? 0xC3 : document_.GetByte(a);
        EXPECT_EQ(image.GetByte(a), expected) << a;
    }
}

TEST_F(IcfFile, CoverageComparesLoadedBytesWithTheRanges)
{
    struct Case {
        std::vector<IcfRange> ranges;
        int code;
    };
    // Per the cases below, a range partly outside the loaded bytes gives 7, while loaded bytes
    // outside every range give 8, even when some bytes are also missing. An empty list gives 7.
    const Case cases[] = {
        {{{0, 15}}, 0},                   // the list may end with the span instead of an end pair
        {{{0, 15}, {1, 0}, {16, 31}}, 0}, // nothing after the end pair counts
        {{{0, 31}, {1, 0}}, 7},
        {{{0, 7}, {1, 0}}, 8},
        {{{0, 7}, {9, 9}, {1, 0}}, 8}, // 8 wins over missing bytes
        {{{0, 15}, {20, 40}, {24, 31}, {1, 0}}, 0}, // stops at the first range not wholly inside
        {{}, 7},
    };
    // The file carries only bytes 0 to 15 of a 32-byte image.
    std::string name = save("short.icf", "ABCD0012\r\n#\r\n" + dataLine(0, 16, "11"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        cmcEeprom image;
        image.SetSize(32);
        cmcIcfFile file;
        file.SetImage(&image);
        file.SetModel(0xABCD, 0x12);
        ASSERT_EQ(file.Read(name), 0);
        EXPECT_EQ(file.CheckCoverage(c.ranges), c.code);
    }
    cmcIcfFile unattached;
    // A file with no image attached reports 7.
    EXPECT_EQ(unattached.CheckCoverage(clonemap::kRanges), 7);
}

TEST_F(IcfFile, SaveReplacesTheOldFileWhole)
{
    std::string name = save("doc.icf", "old contents\r\n");
    testsupport::Responder responder;
    EXPECT_EQ(clonemap::WriteFile(name, document_), 0);
    EXPECT_EQ(load(name), good_);
    EXPECT_EQ(entries(), QStringList{"doc.icf"});
    EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(IcfFile, SaveIntoAMissingFolderCannotOpen)
{
    testsupport::Responder responder;
    EXPECT_EQ(clonemap::WriteFile(path("no/such/folder.icf"), document_), 1);
    expectOneBox(responder, 1);
    EXPECT_TRUE(entries().isEmpty());
}

// Whether every folder above this one lets other users pass.
bool reachableByOthers(const QString& folder)
{
    // Checks each folder from the parent up, stopping before the root, which is itself not
    // checked.
    for (QDir dir = QFileInfo(folder).absoluteDir(); !dir.isRoot(); dir.cdUp())
        if (!(QFileInfo(dir.path()).permissions() & QFileDevice::ExeOther))
            return false;
    return true;
}

TEST_F(IcfFile, FailedSavesLeaveTheOldFileUntouched)
{
    const std::string old = "26990001\r\n#old\r\n";
    struct Case {
        const char* name;
        std::function<void()> restrict;
        bool asNobody = false;
    };
    const Case cases[] = {
        {"unwritable folder",
         [this] {
             // The folder stays readable and passable by all but writable by no one, so no new
             // file can be created in it.
             QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                    | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
             // Root writes anywhere: become nobody, who may write the file but not the folder.
             if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                 std::_Exit(90);
         },
         true},
        {"write fails half-way",
         [] {
             // SIGXFSZ is ignored so that passing the limit makes the write fail instead of
             // killing the child. The 4096-byte limit is far below the 76337-byte file.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{4096, 4096};
             if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                 std::_Exit(91);
         }},
    };
    // Each save runs in a child process, so that it can lose the right to write or hit a file
    // size limit without touching this process; the child's exit status is the code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When running as root, the nobody case is skipped if some folder above the temporary
        // folder is closed to other users.
        if (c.asNobody && geteuid() == 0 && !reachableByOthers(dir_.path())) {
            std::printf("skipped '%s': %s is closed to other users\n", c.name, qPrintable(QDir::tempPath()));
            continue;
        }
        std::string name = save("doc.icf", old);
        // The file is writable by everyone, so the nobody user could rewrite it in place; only
        // creating a new file in the folder is blocked.
        QFile::setPermissions(QString::fromStdString(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                                                | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                               | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        // The child exits with WriteFile's code only when exactly one cannot-access box was shown,
        // otherwise with 92; the expected status is 2.
        EXPECT_EXIT(
            {
                testsupport::Responder responder;
                c.restrict();
                int code = clonemap::WriteFile(name, document_);
                bool boxed = responder.Boxes().size() == 1 && responder.Boxes()[0].text == expectedBox(2);
                std::_Exit(boxed ? code : 92);
            },
            testing::ExitedWithCode(2), "");
        // Gives the owner write access again so the folder can be listed, reused and removed.
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(load(name) == old) << "the old file was replaced";
        EXPECT_EQ(entries(), QStringList{"doc.icf"}) << "no temporary file left behind";
    }
}

} // namespace
