/*
 * Writes and reads the clone data file for an attached image. Write builds the whole text in
 * memory (header, comment line, then data rows that never cross a 16-byte boundary) and hands it
 * to SaveAtomically. Read parses through readFrom straight into the image, marking each stored
 * byte in loadedMap_, and restores a copy of the image when any line fails. CheckCoverage then
 * compares loadedMap_ with a bit map built from a range list. Both maps hold one bit per image
 * byte: address a is bit a % 8 of byte a / 8.
 */
#include "image/cmcIcfFile.h"

#include "image/cmcEeprom.h"
#include "platform/MessageBox.h"
#include "text/cmcGTex.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Text keys by code; 5 and 9 are not produced by this format and show nothing.
constexpr const char* kMessageKeys[10] = {
    "",
    "GI_Mess_FileErr_FileOpen",
    "GI_Mess_FileErr_FileAccess",
    "GI_Mess_FileErr_Model",
    "GI_Mess_FileErr_Extra",
    "",
    "GI_Mess_FileErr_Format",
    "GI_Mess_FileErr_Coverage",
    "GI_Mess_FileErr_Data",
    "",
};

// Digit value 0..15 in either letter case, -1 for anything else, which allHex relies on.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool allHex(const std::string& text)
{
    // An empty string passes, so callers check the length themselves, as readFrom does for its
    // header.
    return std::all_of(text.begin(), text.end(), [](char c) { return hexValue(c) >= 0; });
}

// Only call on digits that passed allHex.
uint32_t hexNumber(const std::string& text, size_t at, size_t digits)
{
    // The result is 32 bits, so at most eight digits. Example: "0A1F" gives 2591.
    uint32_t value = 0;
    for (size_t i = 0; i < digits; ++i)
        value = value * 16 + uint32_t(hexValue(text[at + i]));
    return value;
}

void appendHex(std::string& out, uint32_t value, int digits)
{
    char buffer[16];
    // Zero-padded and upper case: 0x1A with 2 digits gives 1A, with 4 gives 001A.
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    out += buffer;
}

// The rules of a plain open for writing: may this file be created or replaced at all?
bool targetWritable(const QString& name)
{
    QFileInfo target(name);
    // An existing entry must be a writable file; a new file needs a writable folder.
    if (target.exists())
        return !target.isDir() && target.isWritable();
    QFileInfo folder(target.absolutePath());
    return folder.isDir() && folder.isWritable();
}

} // namespace

void cmcIcfFile::SetImage(cmcEeprom* image)
{
    image_ = image;
    sizeMaps();
}

void cmcIcfFile::SetModel(uint32_t modelCode, uint32_t subCode)
{
    modelCode_ = modelCode;
    subCode_ = subCode;
}

void cmcIcfFile::SetComment(const std::string& comment) { comment_ = comment; }

void cmcIcfFile::sizeMaps()
{
    // One bit per byte, rounded up: a 30-byte image gets 4 map bytes, and bits 30 and 31 of
    // requiredMap_ stay clear because the loop stops at the size.
    size_t bytes = image_ ? (size_t(image_->GetSize()) + 7) / 8 : 0;
    loadedMap_.assign(bytes, 0);
    requiredMap_.assign(bytes, 0);
    if (image_)
        for (int32_t a = 0; a < image_->GetSize(); ++a)
            requiredMap_[size_t(a) / 8] |= uint8_t(1u << (a % 8));
}

// No bounds check: readFrom calls this only for addresses the image has already accepted.
void cmcIcfFile::markLoaded(int32_t address) { loadedMap_[size_t(address) / 8] |= uint8_t(1u << (address % 8)); }

int cmcIcfFile::Write(const std::string& fileName, std::span<const IcfRange> ranges)
{
    cmcEeprom none;
    // Without an image, an empty local image is used, so only the header and comment line can be
    // written.
    const cmcEeprom& image = image_ ? *image_ : none;

    std::string content;
    content.reserve(size_t(image.GetSize()) * 2 + size_t(image.GetSize()) / 8 + 64);
    appendHex(content, modelCode_, 4);
    appendHex(content, subCode_, 4);
    content += "\r\n#";
    // A line break inside the comment would turn the rest of it into a data line.
    for (char c : comment_)
        content += (c == '\r' || c == '\n') ? ' ' : c;
    content += "\r\n";

    for (const IcfRange& range : ranges) {
        // A pair with first above last ends the list.
        if (range.first > range.last)
            break;
        for (int32_t address = range.first; address <= range.last;) {
            // A row stops at the next multiple of kRowLength or at the range end. Example: range
            // 0x05..0x24 gives rows at 0005 with 11 bytes, 0010 with 16 and 0020 with 5.
            int32_t count = std::min(kRowLength - address % kRowLength, range.last - address + 1);
            appendHex(content, uint32_t(address), 4);
            appendHex(content, uint32_t(count), 2);
            for (int32_t i = 0; i < count; ++i)
                appendHex(content, image.GetByte(address + i), 2);
            content += "\r\n";
            address += count;
        }
    }

    int code = SaveAtomically(fileName, content);
    ShowMessage(code);
    return code;
}

int cmcIcfFile::SaveAtomically(const std::string& fileName, const std::string& content)
{
    bool given = false;
    // The producer hands over the whole content once, then reports the end.
    return SaveAtomically(fileName, [&](std::string& chunk) {
        if (given)
            return false;
        chunk = content;
        given = true;
        return true;
    });
}

int cmcIcfFile::SaveAtomically(const std::string& fileName, const std::function<bool(std::string&)>& next)
{
    QString name = QFile::decodeName(QByteArray::fromStdString(fileName));
    QSaveFile file(name);
    // Without the direct-write fallback, a folder where no temporary file can be made fails the
    // open rather than writing over the target in place.
    file.setDirectWriteFallback(false);
    if (name.isEmpty() || !file.open(QIODevice::WriteOnly))
        return !name.isEmpty() && targetWritable(name) ? kFileAccess : kFileOpen;
    std::string chunk;
    while (next(chunk)) {
        if (file.write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size())) {
            file.cancelWriting();
            return kFileAccess; // the temporary file goes with the object
        }
    }
    // commit flushes and renames the temporary file over the target.
    return file.commit() ? kOk : kFileAccess;
}

bool cmcIcfFile::IsHex(const std::string& text) { return allHex(text); }

uint64_t cmcIcfFile::HexNumber(const std::string& text, size_t at, size_t digits)
{
    // Sixteen digits fit this 64-bit result.
    uint64_t value = 0;
    for (size_t i = 0; i < digits; ++i)
        value = value * 16 + uint64_t(hexValue(text[at + i]));
    return value;
}

void cmcIcfFile::AppendHex(std::string& out, uint32_t value, int digits) { appendHex(out, value, digits); }

bool cmcIcfFile::ReadLine(std::istream& in, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    // sgetc only peeks, so a character is taken only by sbumpc; a character past the limit stays
    // in the stream for the next read.
    for (int c = buffer->sgetc(); c != std::char_traits<char>::eof(); c = buffer->sgetc()) {
        any = true;
        if (c == '\n') {
            buffer->sbumpc();
            break;
        }
        // One character beyond the limit is taken: it may be the CR of a CR LF. Beyond that
        // the line is left unread, so that a source without line ends is not read for ever.
        if (line.size() > kMaxLine) {
            tooLong = true;
            break;
        }
        line.push_back(char(c));
        buffer->sbumpc();
    }
    if (!any)
        return false;
    // CR is dropped only from a line that was not cut, so CR LF and LF end lines alike.
    if (!tooLong && !line.empty() && line.back() == '\r')
        line.pop_back();
    // A line of kMaxLine + 1 characters still counts as too long here: the extra one was let
    // through only in case it was a CR.
    tooLong = tooLong || line.size() > kMaxLine;
    if (tooLong)
        line.resize(kMaxLine);
    return true;
}

void cmcIcfFile::SkipLine(std::istream& in)
{
    std::streambuf* buffer = in.rdbuf();
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof() && c != '\n'; c = buffer->sbumpc()) {
    }
}

int cmcIcfFile::readFrom(std::istream& in)
{
    // Read attaches an image before calling this, so image_ is not null here.
    cmcEeprom& image = *image_;
    std::string line;
    bool tooLong = false;

    // The header must be exactly eight hex digits, model code then sub-code; a mismatching model
    // returns 3 before the sub-code is looked at.
    if (!ReadLine(in, line, tooLong) || tooLong || line.size() != 8 || !allHex(line))
        return kFormat;
    if (hexNumber(line, 0, 4) != modelCode_)
        return kModel;
    if (hexNumber(line, 4, 4) != subCode_)
        return kSubCode;

    while (ReadLine(in, line, tooLong)) {
        // Comment lines may appear anywhere; an over-long one needs SkipLine to drop its unread
        // rest, or that rest would be parsed as a data line.
        if (!line.empty() && line[0] == '#') {
            if (tooLong)
                SkipLine(in); // a comment, however long
            continue;
        }
        // At least one data byte (8 digits) and at most 6 + 2 × 255 = 516 digits, the most a
        // two-digit count can describe.
        if (tooLong || line.size() < 8 || line.size() > 516 || !allHex(line))
            return kFormat;
        int32_t address = int32_t(hexNumber(line, 0, 4));
        int32_t count = int32_t(hexNumber(line, 4, 2));
        // Example: "0010031A2B3C" is address 0x0010, count 3, and must be 6 + 6 = 12 characters
        // long.
        if (line.size() != 6 + 2 * size_t(count))
            return kFormat;
        // Both ends inside means the whole row is inside; a row reaching outside gives kData, not
        // kFormat.
        if (!image.IsValidAddress(address) || !image.IsValidAddress(address + count - 1))
            return kData;
        for (int32_t i = 0; i < count; ++i) {
            image.SetByte(address + i, uint8_t(hexNumber(line, 6 + 2 * size_t(i), 2)));
            markLoaded(address + i);
        }
    }
    return kOk;
}

int cmcIcfFile::Read(const std::string& fileName)
{
    cmcEeprom none;
    // Without an image, a local empty one is attached, so every data line fails with kData; it is
    // detached again before returning.
    if (!image_)
        SetImage(&none);
    else if (loadedMap_.size() != (size_t(image_->GetSize()) + 7) / 8)
        sizeMaps();

    cmcEeprom backup;
    // Bytes are stored as lines are parsed, so this copy is the only way back when a later line
    // fails.
    backup.Assign(*image_);
    std::fill(loadedMap_.begin(), loadedMap_.end(), 0);

    int code = kOk;
    std::error_code error;
    std::filesystem::path path(fileName);
    std::ifstream in;
    if (!fileName.empty() && !std::filesystem::is_directory(path, error))
        in.open(path, std::ios::in | std::ios::binary);
    if (!in.is_open())
        code = kFileOpen;
    else
        code = readFrom(in);
    in.close();

    if (code != kOk) {
        // On any failure the image gets its old bytes back and no byte counts as loaded.
        image_->Assign(backup);
        std::fill(loadedMap_.begin(), loadedMap_.end(), 0);
    }
    if (image_ == &none)
        SetImage(nullptr);
    ShowMessage(code);
    return code;
}

int cmcIcfFile::CheckCoverage(std::span<const IcfRange> ranges)
{
    // With no image, no range list or no map from a read, nothing can be checked and the result is
    // 7.
    if (!image_ || ranges.empty() || loadedMap_.empty() || loadedMap_.size() != requiredMap_.size())
        return kCoverage;
    // The map is rebuilt from the list, replacing the all-required map that SetImage made.
    std::fill(requiredMap_.begin(), requiredMap_.end(), 0);
    for (const IcfRange& range : ranges) {
        // The list ends at the first reversed pair or at one reaching outside the image.
        if (range.first > range.last || !image_->IsValidAddress(range.first) || !image_->IsValidAddress(range.last))
            break;
        for (int32_t a = range.first; a <= range.last; ++a)
            requiredMap_[size_t(a) / 8] |= uint8_t(1u << (a % 8));
    }
    if (loadedMap_ == requiredMap_)
        return kOk;
    // Extra bytes win over missing ones. Example: ranges 0..15 with bytes 0..20 loaded give 8;
    // with only 0..7 loaded they give 7.
    for (size_t i = 0; i < loadedMap_.size(); ++i)
        if (loadedMap_[i] & ~requiredMap_[i])
            return kData;
    return kCoverage;
}

std::string cmcIcfFile::MessageText(int code)
{
    // Codes 5 and 9, and any outside 1..9, have no text.
    if (code < 1 || code > 9 || *kMessageKeys[code] == 0)
        return {};
    return GText("GI_Mess_FileErr_Headline") + "\n\n" + GText(kMessageKeys[code]);
}

void cmcIcfFile::ShowMessage(int code)
{
    std::string text = MessageText(code);
    if (!text.empty())
        platform::showMessage(text, GText("GI_Sys_AppTitle"), platform::Icon::Exclamation, platform::Buttons::Ok);
}
