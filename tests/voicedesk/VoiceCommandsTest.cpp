// The Voice menu as a user meets it in the desktop program: the real main form with its track
// selection and file list dialogs on the offscreen platform, file dialogs answered from a
// script, a scripted receiver with a small sound memory behind the serial port, the manual
// clock, message boxes answered by the responder.
#include "app/CloneProgressWindow.h"
#include "app/MainForm.h"
#include "base/Environ.h"
#include "base/indEnviron.h"
#include "cells/HeadlessSheet.h"
#include "cells/VoiceTrack.h"
#include "cells/indActiveCell.h"
#include "image/CloneMap.h"
#include "shell/cmcFileDialogs.h"
#include "shell/indMain.h"
#include "tests/clone/FakeReceiver.h"
#include "tests/clone/ScriptedDevice.h"
#include "tests/support/DesktopWithReceiver.h"
#include "ui/iuiSoundFileDialog.h"
#include "ui/iuiTrackSelectDialog.h"
#include "ui/iuiTrackTable.h"
#include "voice/indIcfFile.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

using namespace clonetest;
using platform::Answer;

namespace {

// The receiver's five tracks: 1, 2, 1, 2 and 1 sectors.
const std::vector<uint16_t> kReceiverEnds = {1, 3, 4, 6, 7};

// Same table builder as the in-process test: 32 four-digit hex ends in the body's last 128 bytes,
// with FFFF for entries past `ends`.
Bytes infoWithTracks(const std::vector<uint16_t>& ends)
{
    Bytes body = InfoBody(2);
    std::string table;
    char digits[8];
    for (int t = 0; t < 32; ++t) {
        std::snprintf(digits, sizeof digits, "%04X", t < int(ends.size()) ? ends[size_t(t)] : 0xFFFF);
        table += digits;
    }
    std::copy(table.begin(), table.end(), body.end() - 128);
    return body;
}

// Reads the whole file as bytes, or returns an empty string if it cannot be opened.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Answers the file dialogs from queues and records what each was asked with.
class ScriptedFiles final : public cmcFileDialogs {
public:
    // Voice commands use only the multi-file open, so any single-file open fails the test.
    std::optional<std::string> AskOpenFile(const Request&) override
    {
        ADD_FAILURE() << "a single-file open dialog";
        return std::nullopt;
    }
    // Records the request and hands out the next queued list; with none queued it fails the test
    // and returns an empty list.
    std::vector<std::string> AskOpenFiles(const Request& request) override
    {
        opens.push_back(request);
        if (openAnswers.empty()) {
            ADD_FAILURE() << "an open dialog the test did not expect";
            return {};
        }
        std::vector<std::string> answer = openAnswers.front();
        openAnswers.pop_front();
        return answer;
    }
    // Records the request and hands out the next queued answer, where nullopt acts as a cancelled
    // dialog; with none queued it fails the test.
    std::optional<std::string> AskSaveFile(const Request& request) override
    {
        saves.push_back(request);
        if (saveAnswers.empty()) {
            ADD_FAILURE() << "a save dialog the test did not expect";
            return std::nullopt;
        }
        std::optional<std::string> answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    void SetBusy(bool) override {}

    // Both queues are consumed front first, one entry per dialog shown.
    std::deque<std::vector<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    // Every request is kept in order, unexpected ones included, so that tests can check the
    // offered name, folder, extension and filter.
    std::vector<Request> opens;
    std::vector<Request> saves;
};

// Acts on the next modal dialog of type D as soon as it shows (the dialogs run their own loop).
template <class D> void whenShown(std::function<void(D&)> act)
{
    // Owned by the application, so that a dialog that never shows leaks nothing.
    auto* timer = new QTimer(qApp);
    // An interval of 0 makes the check run on each pass of the event loop, including the dialog's
    // own modal loop.
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            // The timer is stopped before act runs, so a dialog that stays up while act clicks its
            // buttons is not acted on twice.
            timer->stop();
            // Uses deleteLater rather than delete because the timer is still inside its own
            // timeout handler.
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start();
}

// Collects the texts of every column of one row, for comparing whole rows.
QStringList rowTexts(const QTreeWidget& table, int row)
{
    QStringList texts;
    for (int c = 0; c < table.columnCount(); ++c)
        texts << table.topLevelItem(row)->text(c);
    return texts;
}

// Clears the check box in column 0 of each listed row; TickedRows and Chosen then leave those rows
// out.
void untick(iuiTrackTable& table, std::initializer_list<int> rows)
{
    for (int r : rows)
        table.topLevelItem(r)->setCheckState(0, Qt::Unchecked);
}

class VoiceCommands : public testsupport::DesktopWithReceiver {
protected:
    VoiceCommands() : DesktopWithReceiver("Ferx Pelrun Voice Commands Test") {}

    void SetUp() override
    {
        // ASSERT returns from SetUp, so without a valid temporary folder the base SetUp never
        // runs.
        ASSERT_TRUE(dir_.isValid());
        // The save dialog tests expect this folder to be the one offered.
        currentDirectory_ = dir_.path().toStdString();
        fileDialogs_ = &files_;
        DesktopWithReceiver::SetUp();
    }

    void PrepareReceiver(FakeReceiver& receiver) override
    {
        // The information reply lists five tracks ending at sectors 1, 3, 4, 6 and 7.
        receiver.e1Body = infoWithTracks(kReceiverEnds);
        // Sixteen sectors of 0xEE, with sectors 0 to 6 then set to 0x40 plus their number, so
        // sector 4 holds 0x44 and sectors 7 onward hold 0xEE.
        receiver.voice.assign(16 * 512, 0xEE);
        for (size_t i = 0; i < 7 * 512; ++i)
            receiver.voice[i] = uint8_t(0x40 + i / 512);
    }

    // The Voice menu: Open..., Save..., Read, Write.
    void openSoundData() { choose({5, 0}); }
    void saveSoundData() { choose({5, 1}); }
    void readSoundData() { choose({5, 3}); }
    void writeSoundData() { choose({5, 4}); }

    std::string Path(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    // A sound file of `sectors` sectors at quality `quality`, every byte `tag`.
    std::string SoundFile(const std::string& name, uint32_t sectors, uint8_t tag, uint8_t quality = 1)
    {
        cmcEeprom track;
        track.SetSize(int32_t(sectors * 512));
        track.Fill(tag);
        // A failed save is reported, but the path is still returned.
        EXPECT_EQ(indIcfFile().Save(Path(name), track, 0, track.GetSize() - 1, quality), 0);
        return Path(name);
    }
    // Five tracks of 1, 2, 1, 2 and 1 sectors, bytes 0xA1 to 0xA5, qualities 0, 1, 2, 0, 1.
    std::vector<std::string> FiveFiles()
    {
        std::vector<std::string> files;
        const uint32_t sectors[] = {1, 2, 1, 2, 1};
        // Qualities t % 3 give 0, 1, 2, 0, 1, which show as Long Time, Normal, Fine, Long Time and
        // Normal.
        for (int t = 0; t < 5; ++t)
            files.push_back(
                SoundFile("Track" + std::to_string(t + 1) + ".icw", sectors[t], uint8_t(0xA1 + t), uint8_t(t % 3)));
        return files;
    }
    // Open Sound Data with these files added and OK.
    void LoadThroughTheFileList(const std::vector<std::string>& files)
    {
        files_.openAnswers.push_back(files);
        // The scripted act adds the queued files, then clicks OK, which loads them and closes the
        // dialog.
        whenShown<iuiSoundFileDialog>([](iuiSoundFileDialog& dialog) {
            dialog.AddButton()->click();
            dialog.OkButton()->click();
        });
        openSoundData();
    }
    // The lines of the voice sheet as the program shows them.
    std::vector<std::string> VoiceSheet()
    {
        // Shows the recording sheet first, since the lines are read from the current sheet.
        main_->ShowSheet("GI_Sheet_Recording");
        indActiveCell::Services services;
        // The sheet gets track names through this callback, which answers from the program's voice
        // memory.
        services.trackName = [this](int track) { return main_->Voice().TrackName(track); };
        indActiveCell logic(services);
        return SheetTextLines(*main_->CurrentSheet(), logic);
    }
    QTemporaryDir dir_;
    ScriptedFiles files_;
};

} // namespace

TEST_F(VoiceCommands, TheTrackSelectionDialogOffersEveryTrackTickedWithItsColumns)
{
    // Three rows of name, quality, time and size; the dialog adds the track number column in
    // front.
    QList<QStringList> rows = {
        {"Morning", "Normal", "0:00:01", "4,096"}, {"Talk", "Fine", "0:00:00", "512"}, {"", "", "0:00:00", "1,024"}};
    iuiTrackSelectDialog dialog(iuiTrackSelectDialog::Mode::Write, rows, form_.get());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Pelrun");
    EXPECT_EQ(dialog.Prompt()->text(), "Select Write Track.");
    iuiTrackTable& table = *dialog.Table();
    ASSERT_EQ(table.columnCount(), 5);
    const char* captions[] = {"Track", "Name", "Quality", "Time", "Size"};
    // Each column is exactly as wide as its sample text in the table's font, for example "Long
    // TimeWW" for Quality.
    const char* widths[] = {"TrackWW", "NameWWWWWWWWa", "Long TimeWW", "TimeWWW", "SizeWWWWW"};
    const Qt::Alignment alignments[] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                        Qt::AlignRight};
    QFontMetrics metrics(table.font());
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(captions[c]);
        EXPECT_EQ(table.headerItem()->text(c), captions[c]);
        EXPECT_EQ(table.columnWidth(c), metrics.horizontalAdvance(widths[c]));
        EXPECT_EQ(Qt::Alignment(table.headerItem()->textAlignment(c)) & Qt::AlignHorizontal_Mask, alignments[c]);
        EXPECT_EQ(Qt::Alignment(table.topLevelItem(1)->textAlignment(c)) & Qt::AlignHorizontal_Mask, alignments[c]);
    }
    // The viewport must hold the sum of all five sample widths.
    EXPECT_GE(table.viewport()->width(), metrics.horizontalAdvance("TrackWWNameWWWWWWWWaLong TimeWWTimeWWWSizeWWWWW"))
        << "every column shows without scrolling";
    ASSERT_EQ(table.topLevelItemCount(), 3);
    EXPECT_EQ(rowTexts(table, 0), (QStringList{"1", "Morning", "Normal", "0:00:01", "4,096"}));
    EXPECT_EQ(rowTexts(table, 2), (QStringList{"3", "", "", "0:00:00", "1,024"}));
    // Every row starts ticked.
    EXPECT_EQ(table.TickedRows(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(dialog.OkButton()->isDefault());

    untick(table, {1});
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Chosen gives zero-based rows, leaving out row 1, which was unticked.
    EXPECT_EQ(dialog.Chosen(), (QList<int>{0, 2}));

    // Reading knows only the receiver's track numbers; Cancel chooses nothing.
    whenShown<iuiTrackSelectDialog>([](iuiTrackSelectDialog& read) {
        EXPECT_EQ(read.Prompt()->text(), "Select Read Track.");
        EXPECT_EQ(read.Table()->columnCount(), 1);
        EXPECT_EQ(rowTexts(*read.Table(), 1), QStringList{"2"});
        read.CancelButton()->click();
    });
    // Two empty rows stand for two receiver tracks. The dialog numbers them 1 and 2, and Cancel
    // makes Ask return an empty list.
    EXPECT_TRUE(iuiTrackSelectDialog::Ask(iuiTrackSelectDialog::Mode::Read, {{}, {}}, form_.get()).isEmpty());
}

TEST_F(VoiceCommands, TheFileListRefusesPastItsLimitsAndLoadsInItsOrder)
{
    std::vector<std::string> five = FiveFiles();
    // Fillers whose header is all that is ever read, and one declaring the whole sound memory.
    std::vector<std::string> more;
    // 27 fillers of one sector each; only their header line is written.
    for (int i = 0; i < 27; ++i) {
        more.push_back(Path("filler" + std::to_string(i) + ".icw"));
        std::ofstream(more.back(), std::ios::binary) << "26990001000000010"
                                                        "1\r\n";
    }
    more.push_back(Path("huge.icw"));
    // F59F hex is 62879 sectors, and 62879 * 512 = 32,194,048 bytes, the whole limit on its own.
    std::ofstream(more.back(), std::ios::binary) << "269900010000F59F01\r\n";
    // The first Add gives the five tracks and the second Add the 28 others.
    files_.openAnswers = {five, more};

    bool checked = false;
    whenShown<iuiSoundFileDialog>([&](iuiSoundFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Pelrun");
        EXPECT_EQ(dialog.Table()->topLevelItemCount(), 0);
        EXPECT_EQ(dialog.CountLabel()->text(), "File Num : 0/32Files");
        EXPECT_EQ(dialog.AddButton()->text(), "Add...");

        dialog.AddButton()->click();
        ASSERT_EQ(dialog.Table()->topLevelItemCount(), 5);
        EXPECT_EQ(rowTexts(*dialog.Table(), 1), (QStringList{"2", "Track2", "Normal", "0:00:00", "1,024"}));
        // 1 + 2 + 1 + 2 + 1 = 7 sectors make 3,584 bytes, against the 32,194,048 the label shows
        // as the limit.
        EXPECT_EQ(dialog.SizeLabel()->text(), "File Size : 3,584/32,194,048bytes");
        EXPECT_FALSE(iuiSoundFileDialog::ShowsRed(dialog.CountLabel()));
        // Track 5 up to the top, by two clicks; then Track 1 down one.
        dialog.Table()->SelectRows({4});
        // Four clicks move the row from 4 to 3, 2, 1 and 0, and the selection follows it.
        dialog.UpButton()->click();
        dialog.UpButton()->click();
        dialog.UpButton()->click();
        dialog.UpButton()->click();
        EXPECT_FALSE(dialog.UpButton()->isEnabled()) << "the top row cannot go higher";
        EXPECT_EQ(dialog.Selection(), QList<int>{0});
        dialog.Table()->SelectRows({1});
        dialog.DownButton()->click();
        // The order is now Track5, Track2, Track1, Track3, Track4, after Track1 went down from row
        // 1 to row 2.
        EXPECT_EQ(dialog.Table()->topLevelItem(0)->text(1), "Track5");
        EXPECT_EQ(dialog.Table()->topLevelItem(2)->text(1), "Track1");
        EXPECT_EQ(dialog.Table()->topLevelItem(2)->text(0), "3") << "rows are numbered by place";

        // 33 files: both lines red, and OK refuses with the count first.
        dialog.AddButton()->click();
        // 5 + 28 = 33 files, one over 32.
        EXPECT_EQ(dialog.CountLabel()->text(), "File Num : 33/32Files");
        EXPECT_TRUE(iuiSoundFileDialog::ShowsRed(dialog.CountLabel()));
        EXPECT_TRUE(iuiSoundFileDialog::ShowsRed(dialog.SizeLabel()));
        EXPECT_EQ(dialog.Selection(), (QList<int>{5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                  19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}))
            << "what was added is selected";
        // With both limits broken, the count message comes first and the dialog stays open.
        dialog.OkButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(boxTexts().back(), "You are attempting to select too many files.");

        // The fillers deleted: 6 files, the count fine, the size still over.
        dialog.Table()->SelectRows(
            {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31});
        dialog.DeleteButton()->click();
        // 33 - 27 = 6 files fit the count, but 3,584 + 32,194,048 bytes is more than the limit.
        EXPECT_EQ(dialog.CountLabel()->text(), "File Num : 6/32Files");
        EXPECT_FALSE(iuiSoundFileDialog::ShowsRed(dialog.CountLabel()));
        EXPECT_TRUE(iuiSoundFileDialog::ShowsRed(dialog.SizeLabel()));
        dialog.OkButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(boxTexts().back(), "There is no data space.");
        EXPECT_EQ(main_->Voice().Memory().Slots()[0].size, 0u) << "nothing loaded yet";

        EXPECT_EQ(dialog.Selection(), QList<int>{5}) << "the huge file moved up into the deleted place";
        // Deleting the huge file brings the size back to 3,584 bytes, and OK then loads the five.
        dialog.DeleteButton()->click();
        EXPECT_FALSE(iuiSoundFileDialog::ShowsRed(dialog.SizeLabel()));
        dialog.OkButton()->click();
        EXPECT_FALSE(dialog.isVisible());
        checked = true;
    });
    openSoundData();
    ASSERT_TRUE(checked);
    // Only the two refusals were shown.
    EXPECT_EQ(boxTexts().size(), 2u);

    // Loaded in the list's order: Track5, Track2, Track1, Track3, Track4.
    const std::array<indTrackSlot, 32>& tracks = main_->Voice().Memory().Slots();
    // Slot order follows the list: Track5, Track2, Track1, Track3, Track4.
    EXPECT_EQ(tracks[0].name, five[4]);
    EXPECT_EQ(tracks[2].name, five[0]);
    EXPECT_EQ(tracks[4].size, 1024u);
    const cmcEeprom& sound = main_->Voice().Memory().Image();
    // Sector 0 is Track5 (0xA5), sectors 1-2 are Track2 (0xA2) and sector 3 is Track1 (0xA1); 7 *
    // 512 lies past all seven loaded sectors.
    EXPECT_EQ(sound.GetByte(0), 0xA5);
    EXPECT_EQ(sound.GetByte(512), 0xA2);
    EXPECT_EQ(sound.GetByte(1536), 0xA1);
    EXPECT_EQ(sound.GetByte(7 * 512), 0xFF);

    // The document's track table describes them before anything reads it, and the voice sheet
    // shows them.
    const cmcEeprom& document = main_->CurrentImage();
    // The table follows the new order. The first end is 1 for the one-sector Track5 and the last
    // end is 7; Track5's quality is 4 % 3 = 1.
    EXPECT_EQ(VoiceTrackCount(document), 5);
    EXPECT_EQ(VoiceTrackEnd(document, 0), 1);
    EXPECT_EQ(VoiceTrackEnd(document, 4), 7);
    EXPECT_EQ(VoiceTrackQuality(document, 0), 1);
    // Byte 30311 (0x7667) is 1 once tracks are loaded.
    EXPECT_EQ(document.GetByte(30311), 1);
    EXPECT_TRUE(main_->Modified()) << "the table is part of the document";
    std::vector<std::string> sheet = VoiceSheet();
    // Returns the first sheet line that begins with `start`, or an empty string.
    auto row = [&](const std::string& start) {
        for (const std::string& line : sheet)
            if (line.rfind(start, 0) == 0)
                return line;
        return std::string();
    };
    // Track 4 is Track3, whose quality 2 shows as Fine; track 6 has no sound and shows dashes.
    EXPECT_EQ(row("1\t"), "1\tTrack5\tNormal\t0:00:00");
    EXPECT_EQ(row("4\t"), "4\tTrack3\tFine\t0:00:00");
    EXPECT_EQ(row("6\t"), "6\t----\t----\t----");

    // A clone data file opened afterwards gets the table of the sound held here, not its own.
    std::string plain = Path("plain.icf");
    cmcEeprom withoutTracks;
    // A copy of the current document with an empty track table, written out as a clone data file.
    withoutTracks.Assign(main_->CurrentImage());
    WriteVoiceDirectory(withoutTracks, {});
    ASSERT_EQ(clonemap::WriteFile(plain, withoutTracks), 0);
    // The No declines saving the current, modified document when Open replaces it.
    responder_.Queue(Answer::No);
    ASSERT_TRUE(main_->Open(plain));
    // The opened image gets the five-track table of the loaded sound, and that change does not
    // count as a modification.
    EXPECT_EQ(VoiceTrackCount(main_->CurrentImage()), 5);
    EXPECT_FALSE(main_->Modified());
}

TEST_F(VoiceCommands, WritingTracksTwoAndFourOfFivePutsThemBackToBackFromSectorZero)
{
    std::vector<std::string> five = FiveFiles();
    LoadThroughTheFileList(five);
    ASSERT_EQ(VoiceTrackCount(main_->CurrentImage()), 5);
    cmcEeprom before;
    // Snapshot used to show that the write leaves the document unchanged.
    before.Assign(main_->CurrentImage());

    bool offered = false;
    whenShown<iuiTrackSelectDialog>([&](iuiTrackSelectDialog& dialog) {
        EXPECT_EQ(dialog.Prompt()->text(), "Select Write Track.");
        ASSERT_EQ(dialog.Table()->topLevelItemCount(), 5);
        // Row 3 is Track4: quality 3 % 3 = 0 shows as Long Time, and two sectors make 1,024 bytes.
        EXPECT_EQ(rowTexts(*dialog.Table(), 3), (QStringList{"4", "Track4", "Long Time", "0:00:00", "1,024"}));
        // Leaves tracks 2 and 4 ticked.
        untick(*dialog.Table(), {0, 2, 4});
        dialog.OkButton()->click();
        offered = true;
    });
    // The Ok answers the write confirmation.
    responder_.Queue(Answer::Ok);
    writeSoundData();
    runClone();
    ASSERT_TRUE(offered);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Write to receiver. Are you sure?",
                                                    "Cloning is  succeeded.\n\nTurn the receiver power off and on to "
                                                    "use\nthe receiver under its new conditions."}));
    EXPECT_EQ(commands(), (std::vector<uint8_t>{0xE0, 0xE0, 0xE3, 0xE4, 0xE5}));

    // Track 2's two sectors at sector 0, track 4's right after them, nothing beyond.
    const std::vector<uint8_t>& sound = receiver_->voice;
    // The first write goes to 0x10000000, the same start of sound data that the packing test
    // asserts.
    EXPECT_EQ(receiver_->written.front().first, 0x10000000u);
    for (size_t i : {size_t(0), size_t(1023)})
        EXPECT_EQ(sound[i], 0xA2) << i;
    for (size_t i : {size_t(1024), size_t(2047)})
        EXPECT_EQ(sound[i], 0xA4) << i;
    // Receiver sector 4 held 0x44 from PrepareReceiver; only sectors 0-3 were written.
    EXPECT_EQ(sound[2048], 0x44) << "the rest of the receiver's sound memory is not touched";
    // The receiver's track table lists the two tracks.
    auto u16 = [&](uint32_t address) { return receiver_->memory[address] | receiver_->memory[address + 1] << 8; };
    // Entries are three bytes each from 0x72A1: the end, then the quality at +2.
    EXPECT_EQ(u16(0x72A1), 2);
    EXPECT_EQ(receiver_->memory[0x72A3], 1) << "track 2's quality";
    EXPECT_EQ(u16(0x72A4), 4);
    EXPECT_EQ(receiver_->memory[0x72A6], 0) << "track 4's quality";
    EXPECT_EQ(u16(0x72A7), 0xFFFF);
    // 0x729F holds the last end plus one: 4 + 1 = 5.
    EXPECT_EQ(u16(0x729F), 5);
    EXPECT_EQ(receiver_->memory[0x7667], 1);
    // The program keeps all five.
    EXPECT_TRUE(main_->CurrentImage().IsSame(before));
    // The form and the Write command are usable again after the clone.
    EXPECT_TRUE(form_->isEnabled());
    EXPECT_TRUE(menuAction({5, 4})->isEnabled());
}

TEST_F(VoiceCommands, AWriteCancelledFromTheCloningWindowWarnsFirstAndEndsQuietly)
{
    LoadThroughTheFileList(FiveFiles());
    whenShown<iuiTrackSelectDialog>([](iuiTrackSelectDialog& dialog) { dialog.OkButton()->click(); });
    responder_.Queue(Answer::Ok);
    writeSoundData();
    CloneProgressWindow* window = form_->ProgressWindow();
    // Waits until the receiver has taken at least four writes, so the cancel comes during the
    // transfer.
    for (int i = 0; i < 5000 && receiver_->written.size() < 4; ++i)
        advance(1);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->PhaseLabel()->text(), "Writing sound data to the receiver");
    ASSERT_TRUE(window->CancelButton()->isVisible());

    // The warning first: Cancel to it lets the write go on, OK stops it.
    responder_.Queue(Answer::Cancel);
    window->CancelButton()->click();
    // Answering Cancel to the warning leaves the clone running.
    EXPECT_TRUE(main_->CloneManager().IsBusy());
    responder_.Queue(Answer::Ok);
    window->CancelButton()->click();
    runClone();
    std::vector<std::string> texts = boxTexts();
    // The boxes are the confirmation and then the warning twice, with nothing after them.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "Stop writing to the receiver?\nThe receiver's sound memory will be left incomplete.");
    EXPECT_EQ(texts[2], texts[1]) << "no message of success or failure after it";
    // The bound is 7 * 512 / 32 = 112 writes.
    EXPECT_LT(receiver_->written.size(), 7u * 512 / 32);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(form_->isEnabled());
    EXPECT_TRUE(menuAction({5, 4})->isEnabled());
    // Slot 4 holds Track5, one sector, loaded in the original file order.
    EXPECT_EQ(main_->Voice().Memory().Slots()[4].size, 512u) << "the program's tracks stay";
}

TEST_F(VoiceCommands, SavingRefusesAFileAnotherTrackKeepsAndAsksAgain)
{
    // Track 1 comes from a.icw, one sector of 0x11; track 2 comes from b.icw, two sectors of 0x22.
    std::vector<std::string> files = {SoundFile("a.icw", 1, 0x11), SoundFile("b.icw", 2, 0x22)};
    LoadThroughTheFileList(files);
    std::string oldB = slurp(files[1]);

    // Track 1 is first given b.icw, which track 2 keeps, so it is refused; then c.icw is accepted;
    // track 2's dialog is then cancelled.
    files_.saveAnswers = {files[1], Path("c.icw"), std::nullopt};
    whenShown<iuiTrackSelectDialog>([](iuiTrackSelectDialog& dialog) {
        EXPECT_EQ(dialog.Prompt()->text(), "Select Save Track.");
        EXPECT_EQ(dialog.Table()->topLevelItemCount(), 2);
        dialog.OkButton()->click();
    });
    saveSoundData();

    ASSERT_EQ(files_.saves.size(), 3u);
    // The offered name is the track's current file, in the fixture folder.
    EXPECT_EQ(files_.saves[0].fileName, "a.icw") << "the track's own file is offered";
    EXPECT_EQ(files_.saves[0].folder, dir_.path().toStdString());
    EXPECT_EQ(files_.saves[0].defaultExtension, "icw");
    EXPECT_EQ(files_.saves[0].filter, "Data files (*.icw)|*.icw|All files (*.*)|*.*");
    EXPECT_EQ(files_.saves[1].fileName, "b.icw") << "the dialog opens again";
    EXPECT_EQ(files_.saves[2].fileName, "b.icw") << "then track 2, whose dialog is cancelled";
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Unable to register file. The file may already open."}));
    EXPECT_EQ(slurp(files[1]), oldB) << "the other track's file is left alone";
    // c.icw has the same bytes as a.icw, since track 1 was loaded from a.icw at the same default
    // quality.
    EXPECT_EQ(slurp(Path("c.icw")), slurp(files[0]));
    EXPECT_EQ(main_->Voice().Memory().Slots()[0].name, Path("c.icw"));
    EXPECT_EQ(main_->Voice().Memory().Slots()[1].name, files[1]);

    // A track saved under a name without folder gets one; a name of its own track is fine.
    files_.saveAnswers = {Path("c.icw")};
    // Only track 1 is ticked. Saving over c.icw, now its own file, raises no box.
    whenShown<iuiTrackSelectDialog>([](iuiTrackSelectDialog& dialog) {
        untick(*dialog.Table(), {1});
        dialog.OkButton()->click();
    });
    saveSoundData();
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(files_.saves.back().fileName, "c.icw");
}

TEST_F(VoiceCommands, ReadTracksExistOnlyHereUntilSavedAndAreOfferedBeforeAnythingDropsThem)
{
    whenShown<iuiTrackSelectDialog>([](iuiTrackSelectDialog& dialog) {
        EXPECT_EQ(dialog.Prompt()->text(), "Select Read Track.");
        EXPECT_EQ(dialog.Table()->topLevelItemCount(), 5);
        // Reads only receiver tracks 2 and 4.
        untick(*dialog.Table(), {0, 2, 4});
        dialog.OkButton()->click();
    });
    readSoundData();
    runClone();
    std::vector<uint8_t> sent = commands();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 3), (std::vector<uint8_t>{0xE0, 0xE0, 0xE2}));
    EXPECT_TRUE(std::find(sent.begin(), sent.end(), 0xE3) == sent.end()) << "nothing written";
    EXPECT_TRUE(boxTexts().empty());

    // Tracks 2 and 4 of the receiver, now tracks 1 and 2 here, without files.
    const indVoiceMemory& voice = main_->Voice().Memory();
    // Receiver sector 1 (0x41) lands at sector 0, and receiver sector 4 (0x44) lands at sector 2,
    // byte 1024.
    EXPECT_EQ(voice.Image().GetByte(0), 0x41);
    EXPECT_EQ(voice.Image().GetByte(1024), 0x44);
    EXPECT_EQ(voice.Image().GetByte(2048), 0xFF);
    EXPECT_EQ(voice.Slots()[1].size, 1024u);
    EXPECT_EQ(voice.Slots()[1].name, "");
    // The document table now lists the two tracks read, and the document counts as modified.
    EXPECT_EQ(VoiceTrackCount(main_->CurrentImage()), 2);
    EXPECT_EQ(VoiceTrackEnd(main_->CurrentImage(), 1), 4);
    EXPECT_TRUE(main_->Modified());

    // Another read first offers them; Cancel stops it before the receiver is asked anything.
    device_->frames.clear();
    // The Cancel answers the first save question.
    responder_.Queue(Answer::Cancel);
    readSoundData();
    advance(200);
    EXPECT_TRUE(device_->frames.empty());
    EXPECT_EQ(boxTexts().back(), "Save Track1 ?");
    EXPECT_EQ(responder_.Boxes().back().buttons, platform::Buttons::YesNoCancel);
    EXPECT_EQ(responder_.Boxes().back().icon, platform::Icon::Exclamation) << "as every save question";

    // Open Sound Data offers them too: track 1 saved, it joins the list; Cancel keeps both tracks.
    responder_.Queue(Answer::Yes);
    responder_.Queue(Answer::No);
    files_.saveAnswers = {Path("first.icw")};
    QStringList listed;
    whenShown<iuiSoundFileDialog>([&](iuiSoundFileDialog& dialog) {
        for (int r = 0; r < dialog.Table()->topLevelItemCount(); ++r)
            listed << dialog.Table()->topLevelItem(r)->text(1);
        dialog.CancelButton()->click();
    });
    openSoundData();
    // A track without a file is offered as Track plus its number, with no extension.
    EXPECT_EQ(files_.saves.back().fileName, "Track1") << "a track without file is offered by its number";
    // The list shows only the track that now has a file, by its display name.
    EXPECT_EQ(listed, QStringList{"first"});
    // Cancel in the file list leaves track 2 and its sound in place.
    EXPECT_EQ(voice.Slots()[1].size, 1024u);
    EXPECT_EQ(voice.Image().GetByte(1024), 0x44);

    // New asks about the track still unsaved: Cancel keeps everything, No lets it go.
    size_t boxes = responder_.Boxes().size();
    responder_.Queue(Answer::No); // the document's own question
    responder_.Queue(Answer::Cancel);
    EXPECT_FALSE(main_->FileNew());
    std::vector<std::string> asked = boxTexts();
    asked.erase(asked.begin(), asked.begin() + long(boxes));
    // Only Track2 is asked about, since track 1 now has its file first.icw.
    EXPECT_EQ(asked, (std::vector<std::string>{"Save changes to Untitled?", "Save Track2 ?"}));
    EXPECT_EQ(voice.Slots()[1].size, 1024u);
    responder_.Queue(Answer::No);
    responder_.Queue(Answer::No);
    // Two No answers go to the document's question and to Track2's. New then empties the slots,
    // erases the image and clears the table.
    EXPECT_TRUE(main_->FileNew());
    EXPECT_EQ(voice.Slots()[0].size, 0u);
    EXPECT_EQ(voice.Image().GetByte(0), 0xFF);
    EXPECT_EQ(VoiceTrackCount(main_->CurrentImage()), 0);
}

namespace {
// The same fixture with japanese_ set in the constructor, before SetUp runs.
class JapaneseVoiceCommands : public VoiceCommands {
protected:
    JapaneseVoiceCommands() { japanese_ = true; }
};
} // namespace

TEST_F(JapaneseVoiceCommands, TheDialogsSpeakJapanese)
{
    // One sector at quality 2.
    files_.openAnswers = {{SoundFile("a.icw", 1, 0x11, 2)}};
    whenShown<iuiSoundFileDialog>([](iuiSoundFileDialog& dialog) {
        dialog.AddButton()->click();
        EXPECT_EQ(dialog.Table()->headerItem()->text(0), QString::fromUtf8("トラック"));
        EXPECT_EQ(dialog.UpButton()->text(), QString::fromUtf8("上へ"));
        EXPECT_EQ(dialog.CancelButton()->text(), QString::fromUtf8("キャンセル"));
        // The labels keep their numbers and limits, with Japanese words around them.
        EXPECT_EQ(dialog.CountLabel()->text(), QString::fromUtf8("ファイル数 : 1/32 ファイル"));
        EXPECT_EQ(dialog.SizeLabel()->text(), QString::fromUtf8("ファイルサイズ : 512/32,194,048 バイト"));
        dialog.OkButton()->click();
    });
    openSoundData();
    whenShown<iuiTrackSelectDialog>([](iuiTrackSelectDialog& dialog) {
        EXPECT_EQ(dialog.Prompt()->text(), QString::fromUtf8("保存するトラックを選択してください。"));
        // The quality text stays "Fine" and the numbers are unchanged in Japanese.
        EXPECT_EQ(rowTexts(*dialog.Table(), 0), (QStringList{"1", "a", "Fine", "0:00:00", "512"}));
        dialog.CancelButton()->click();
    });
    saveSoundData();
    // Cancel in the save selection means no save dialog opens.
    EXPECT_TRUE(files_.saves.empty());
}
