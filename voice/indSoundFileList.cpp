/*
 * Keeps the pending list of sound files for Open Sound Data as indTrackSlot rows. Add checks
 * headers. MoveUp, MoveDown and Delete normalise the selection through valid() and return the rows
 * to select afterwards. Load checks the track and size limits before handing every path to the
 * voice memory, and nothing reaches the voice memory before that.
 */
#include "voice/indSoundFileList.h"

#include "platform/MessageBox.h"
#include "text/cmcGTex.h"
#include "voice/indIcfFile.h"

#include <algorithm>

namespace {

std::string replaceFirst(std::string text, const std::string& placeholder, const std::string& value)
{
    // Replaces only the first occurrence; a text without the placeholder comes back unchanged.
    if (size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

void refuse(const char* key)
{
    platform::showMessage(GTextBlock(key), GText("GI_Sys_AppTitle", 0), platform::Icon::Exclamation);
}

} // namespace

indSoundFileList::indSoundFileList(indVoiceMemory& voice) : voice_(voice)
{
    // Only named slots are listed: tracks read from the receiver get empty names in TakeRead and
    // are left out.
    for (const indTrackSlot& slot : voice.Slots())
        if (!slot.name.empty())
            rows_.push_back(slot);
}

bool indSoundFileList::Add(const std::vector<std::string>& files)
{
    // The limit counts every given file before any header is read, so 97 rows plus 3 files is
    // refused even if one of the files is bad.
    if (rows_.size() + files.size() > size_t(indVoiceMemory::kMaxListed)) {
        refuse("GI_Mess_Rec_FileErr_Add");
        return false;
    }
    for (const std::string& file : files) {
        indTrackSlot row{file, 255, 0};
        // A fresh reader per file; CheckHeader shows its own message for a bad file, which is then
        // skipped.
        if (indIcfFile().CheckHeader(file, row.quality, row.size) == indIcfFile::kOk)
            rows_.push_back(row);
    }
    return true;
}

std::vector<int> indSoundFileList::valid(std::vector<int> selected) const
{
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    // The move loops need the selection sorted, with no duplicates and no out-of-range rows.
    std::erase_if(selected, [this](int row) { return row < 0 || row >= Count(); });
    return selected;
}

std::vector<int> indSoundFileList::MoveUp(std::vector<int> selected)
{
    selected = valid(std::move(selected));
    // The first place a selected row may move into: rows above it that could not move stay.
    int free = 0;
    for (int& row : selected) {
        if (row > free) {
            std::swap(rows_[size_t(row - 1)], rows_[size_t(row)]);
            // free takes the old place and row its new one, so the next selected row can follow
            // into the gap.
            free = row--;
        } else {
            free = row + 1;
        }
    }
    return selected;
}

std::vector<int> indSoundFileList::MoveDown(std::vector<int> selected)
{
    selected = valid(std::move(selected));
    // Mirror of MoveUp from the bottom: with 5 rows, {3,4} stays put.
    int free = Count() - 1;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        int& row = *it;
        if (row < free) {
            std::swap(rows_[size_t(row)], rows_[size_t(row + 1)]);
            free = row++;
        } else {
            free = row - 1;
        }
    }
    return selected;
}

std::vector<int> indSoundFileList::Delete(std::vector<int> selected)
{
    selected = valid(std::move(selected));
    // Erasing from the highest index first keeps the lower indices valid.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        rows_.erase(rows_.begin() + *it);
    if (selected.empty() || rows_.empty())
        return {};
    // Deleting {3,4} from five rows leaves three, so the result is min(3, 2) = 2, the new last
    // row.
    return {std::min(selected.front(), Count() - 1)};
}

uint64_t indSoundFileList::TotalSize() const
{
    uint64_t total = 0;
    for (const indTrackSlot& row : rows_)
        total += row.size;
    return total;
}

std::string indSoundFileList::CountText() const
{
    return replaceFirst(GText("GI_AppInd_Rec_FileOpen_Num", 0), "%d", std::to_string(Count()));
}

std::string indSoundFileList::SizeText() const
{
    return replaceFirst(GText("GI_AppInd_Rec_FileOpen_Size", 0), "%s", indVoiceMemory::SizeText(TotalSize()));
}

bool indSoundFileList::Load(int* failedRow)
{
    if (TooManyFiles()) {
        refuse("GI_Mess_Rec_FileErr_Num");
        return false;
    }
    if (TooLarge()) {
        refuse("GI_Mess_Rec_FileErr_Size");
        return false;
    }
    std::vector<std::string> files;
    for (const indTrackSlot& row : rows_)
        files.push_back(row.name);
    // files.size() means no row; failedRow is set only when LoadFiles reports an index inside the
    // list.
    size_t failed = files.size();
    if (voice_.LoadFiles(files, &failed) == indIcfFile::kOk)
        return true;
    if (failedRow && failed < files.size())
        *failedRow = int(failed);
    return false;
}
