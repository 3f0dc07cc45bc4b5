#pragma once

class cmcEeprom;

// Replaces the 70 TV channels of the image with preset table n (0 ANGOLA .. 17 USA): a table
// record with a frequency makes the channel that frequency, with the table's first two name
// characters, skip and mode; an empty record makes it blank. The caller redraws afterwards. A
// table number outside 0..17 is a defect and fatal.
void LoadPresetTvTable(cmcEeprom& image, int n, int destination);

// "Preset TV CH" n: asks whether all TV channels may be replaced by the table of that region
// (OK or Cancel, with the warning icon) and loads it on OK. True when the table was loaded.
bool AskAndLoadPresetTvTable(cmcEeprom& image, int n, int destination);
