#pragma once

#include "image/cmcIcfFile.h"

#include <cstdint>
#include <string>

// A sound data file: one voice track as text. Line 1 holds the model code, sub-code, the
// number of 512-byte sectors and the recording quality ("%04X%04X%08X%02X"), line 2 "#", then
// data lines "%08X%02X" with the offset from the track's first byte, the count and the bytes.
// Every operation shows the message for its own failure.
class indIcfFile : public cmcIcfFile {
public:
    static constexpr uint32_t kSectorSize = 512;
    // The receiver's sound memory holds no more.
    static constexpr uint32_t kMaxSectors = 62879;

    indIcfFile();

    // Writes bytes first..last of the image (a whole number of sectors) with this quality.
    int Save(const std::string& fileName, const cmcEeprom& image, int32_t first, int32_t last, uint8_t quality);
    // Reads only the header: on success the quality and the size in bytes.
    int CheckHeader(const std::string& fileName, uint8_t& quality, uint32_t& size);
    // On success `track` holds exactly the file's sectors × 512 bytes; on failure it is left
    // as it was.
    int Load(const std::string& fileName, cmcEeprom& track, uint8_t& quality);

private:
    int readHeader(std::istream& in, uint8_t& quality, uint32_t& size) const;
    int readTrack(std::istream& in, cmcEeprom& track, uint8_t& quality) const;
};
