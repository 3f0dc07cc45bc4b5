// Fuzz target: a sound data file read as Open Sound Data reads one (the header when it is added
// to the list, the whole track on OK), then saved as Save Sound Data saves a track and read
// again. A file that loads must come back the same, bytes and quality; one that does not must
// leave the track and the quality as they were.
#include "fuzz/FuzzSupport.h"

#include "image/cmcEeprom.h"
#include "voice/indIcfFile.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Setup();
    static const std::string file = fuzzsupport::TempPath("input.icw");
    static const std::string again = fuzzsupport::TempPath("again.icw");
    fuzzsupport::WriteFile(file, data, size);

    indIcfFile reader;
    uint8_t headerQuality = 0;
    uint32_t headerSize = 0;
    int header = reader.CheckHeader(file, headerQuality, headerSize);

    const uint8_t before[] = {0xA5, 0x5A, 0xC3};
    cmcEeprom track;
    track.SetSize(int32_t(sizeof before));
    track.Write(0, before, int32_t(sizeof before));
    uint8_t quality = 0x77;
    if (reader.Load(file, track, quality) != indIcfFile::kOk) {
        if (track.GetSize() != int32_t(sizeof before) || std::memcmp(track.Data(), before, sizeof before) != 0)
            fuzzsupport::Fail("a failed load changed the track");
        if (quality != 0x77)
            fuzzsupport::Fail("a failed load changed the quality");
        return 0;
    }
    if (header != indIcfFile::kOk)
        fuzzsupport::Fail("a file that loads fails its header check");
    if (uint32_t(track.GetSize()) != headerSize || quality != headerQuality)
        fuzzsupport::Fail("the loaded track is not what its header says");

    if (reader.Save(again, track, 0, track.GetSize() - 1, quality) != indIcfFile::kOk)
        fuzzsupport::Fail("a loaded track cannot be saved");
    cmcEeprom reread;
    uint8_t rereadQuality = 0;
    if (reader.Load(again, reread, rereadQuality) != indIcfFile::kOk)
        fuzzsupport::Fail("a saved track does not load again");
    if (!reread.IsSame(track) || rereadQuality != quality)
        fuzzsupport::Fail("a saved track loads with other bytes or another quality");
    return 0;
}
