#include "cells/TvPresets.h"

#include "cells/ImageMap.h"
#include "cells/datCh.h"
#include "image/data/TvPresetTables.h"

void LoadPresetTvTable(cmcEeprom& image, int n, int destination)
{
    datCh channel(image, destination);
    for (int i = 0; i < imagemap::kTvCount; ++i) {
        imagedata::TvPresetRecord preset = imagedata::TvPresetRecordOf(n, i);
        channel.Clear();
        if (preset.frequencyHz != 0) {
            channel.SetInUse(true);
            channel.Frequency = preset.frequencyHz;
            channel.Name[0] = uint8_t(preset.name[0]);
            channel.Name[1] = uint8_t(preset.name[1]);
            channel.Skip = preset.skip;
            channel.Mode = uint32_t(preset.mode);
        }
        channel.Store(datCh::KindTv, i);
    }
}
