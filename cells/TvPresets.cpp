/*
 * Fills an image's TV channels from a numbered preset table, optionally after asking the user.
 * AskAndLoadPresetTvTable builds its question from the text store and shows an OK/Cancel box. Only
 * on OK does it call LoadPresetTvTable, which writes every TV slot through a datCh bound to the
 * image and destination.
 */
#include "cells/TvPresets.h"

#include "cells/ImageMap.h"
#include "cells/datCh.h"
#include "image/data/TvPresetTables.h"
#include "platform/MessageBox.h"
#include "text/cmcGTex.h"

#include <string>

void LoadPresetTvTable(cmcEeprom& image, int n, int destination)
{
    datCh channel(image, destination);
    for (int i = 0; i < imagemap::kTvCount; ++i) {
        imagedata::TvPresetRecord preset = imagedata::TvPresetRecordOf(n, i);
        // Every slot is cleared and stored, so a record without a frequency leaves that slot blank
        // rather than keeping the old channel.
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

bool AskAndLoadPresetTvTable(cmcEeprom& image, int n, int destination)
{
    // The region is asked first, so that a table number outside the list stops before the box.
    (void)imagedata::TvPresetTableBytes(n);
    std::string question = GText("GI_AppMess_Tv_Preset", 0);
    // The region's name, line n of "GI_AppMess_Tv_Ch_Type", replaces the first "%s" of the
    // question's first line; the second line follows after a newline.
    size_t at = question.find("%s");
    if (at != std::string::npos)
        question.replace(at, 2, GText("GI_AppMess_Tv_Ch_Type", n));
    question += "\n" + GText("GI_AppMess_Tv_Preset", 1);
    platform::Answer answer = platform::showMessage(question, GText("GI_Sys_AppTitle", 0),
                                                    platform::Icon::Exclamation, platform::Buttons::OkCancel,
                                                    platform::Answer::Cancel);
    // Cancel, or any other answer, returns false with the image untouched.
    if (answer != platform::Answer::Ok)
        return false;
    LoadPresetTvTable(image, n, destination);
    return true;
}
