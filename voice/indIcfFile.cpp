#include "voice/indIcfFile.h"

#include "image/ReceiverModel.h"
#include "image/cmcEeprom.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Empty names and directories are not opened; the error_code overload keeps is_directory from
// throwing.
bool openForReading(const std::string& fileName, std::ifstream& in)
{
    std::error_code error;
    std::filesystem::path path(fileName);
    if (!fileName.empty() && !std::filesystem::is_directory(path, error))
        in.open(path, std::ios::in | std::ios::binary);
    return in.is_open();
}

} // namespace

indIcfFile::indIcfFile() { SetModel(receiver::kModelCode, receiver::kModelSubCode); }

int indIcfFile::Save(const std::string& fileName, const cmcEeprom& image, int32_t first, int32_t last, uint8_t quality)
{
    // An invalid or reversed range returns kFileAccess and leaves the file untouched.
    int code = kFileAccess;
    if (image.IsValidAddress(first) && image.IsValidAddress(last) && first <= last) {
        std::string header;
        AppendHex(header, ModelCode(), 4);
        AppendHex(header, ModelSubCode(), 4);
        // Sector count from the inclusive range: first 0, last 1023 gives 1024 / 512 = 2, written
        // as "00000002".
        AppendHex(header, uint32_t(last - first + 1) / kSectorSize, 8);
        AppendHex(header, quality, 2);
        header += "\r\n#\r\n";
        bool headerGiven = false;
        int32_t address = first;
        // About 64 KiB of text at a time, so a full sound memory never sits in memory as text.
        code = SaveAtomically(fileName, [&](std::string& chunk) {
            chunk.clear();
            if (!headerGiven) {
                chunk = header;
                headerGiven = true;
                return true;
            }
            if (address > last)
                return false;
            // The 64 KiB test is made before each line, so a chunk can run over it by one line.
            while (address <= last && chunk.size() < 65536) {
                // Bytes up to the next row boundary counted from first, capped by what is left.
                // Because address starts at first, every line but the last is a full row.
                int32_t count = std::min(kRowLength - (address - first) % kRowLength, last - address + 1);
                AppendHex(chunk, uint32_t(address - first), 8);
                AppendHex(chunk, uint32_t(count), 2);
                for (int32_t i = 0; i < count; ++i)
                    AppendHex(chunk, image.GetByte(address + i), 2);
                chunk += "\r\n";
                address += count;
            }
            return true;
        });
    }
    ShowMessage(code);
    return code;
}

int indIcfFile::readHeader(std::istream& in, uint8_t& quality, uint32_t& size) const
{
    std::string line;
    bool tooLong = false;
    if (!ReadLine(in, line, tooLong) || tooLong || line.size() != 18 || !IsHex(line.substr(0, 8)))
        return kFormat;
    if (HexNumber(line, 0, 4) != ModelCode())
        return kModel;
    if (HexNumber(line, 4, 4) != ModelSubCode())
        return kSubCode;
    if (!IsHex(line))
        return kFormat;
    uint64_t sectors = HexNumber(line, 8, 8);
    // More sectors than the sound memory holds could never be stored.
    if (sectors == 0 || sectors > kMaxSectors)
        return kData;
    quality = uint8_t(HexNumber(line, 16, 2));
    // At most 62879 × 512 = 32,194,048 bytes, which fits in uint32_t.
    size = uint32_t(sectors) * kSectorSize;
    return kOk;
}

int indIcfFile::CheckHeader(const std::string& fileName, uint8_t& quality, uint32_t& size)
{
    std::ifstream in;
    int code = openForReading(fileName, in) ? readHeader(in, quality, size) : kFileOpen;
    ShowMessage(code);
    return code;
}

int indIcfFile::readTrack(std::istream& in, cmcEeprom& track, uint8_t& quality) const
{
    uint32_t size = 0;
    if (int code = readHeader(in, quality, size); code != kOk)
        return code;
    // Decoding goes into a 0xFF-filled scratch image, so `track` stays unchanged on any failure.
    cmcEeprom scratch;
    scratch.SetSize(int32_t(size));
    scratch.Fill(0xFF);
    std::vector<bool> loaded(size, false);
    uint64_t counted = 0;

    std::string line;
    bool tooLong = false;
    while (ReadLine(in, line, tooLong)) {
        if (line.empty() || line[0] == '#')
            continue;
        // 10 characters of offset and count plus 1 to 255 bytes: 12 to 520 characters.
        if (tooLong || line.size() < 12 || line.size() > 520 || !IsHex(line))
            return kFormat;
        uint64_t offset = HexNumber(line, 0, 8);
        uint64_t count = HexNumber(line, 8, 2);
        // A 16-character line carries 6 byte digits, so its count must be 3.
        if (count * 2 != line.size() - 10)
            return kFormat;
        if (offset + count > size)
            return kData;
        for (uint64_t i = 0; i < count; ++i) {
            scratch.SetByte(int32_t(offset + i), uint8_t(HexNumber(line, 10 + 2 * i, 2)));
            loaded[offset + i] = true;
        }
        counted += count;
    }
    // Overlapping bytes are counted twice, so both tests are needed. Two lines each holding bytes
    // 0..511 of a 1024-byte track give counted 1024 but leave 512..1023 unloaded, hence kCoverage.
    if (counted != size)
        return kData;
    for (bool set : loaded)
        if (!set)
            return kCoverage;
    track.Assign(scratch);
    return kOk;
}

int indIcfFile::Load(const std::string& fileName, cmcEeprom& track, uint8_t& quality)
{
    std::ifstream in;
    uint8_t read = 255;
    int code = openForReading(fileName, in) ? readTrack(in, track, read) : kFileOpen;
    if (code == kOk)
        quality = read;
    ShowMessage(code);
    return code;
}
