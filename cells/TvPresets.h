#pragma once

class cmcEeprom;

// Replaces the 70 TV channels of the image with preset table n (0 ANGOLA .. 17 USA): a table
// record with a frequency makes the channel that frequency, with the table's first two name
// characters, skip and mode; an empty record makes it blank. The caller asks the user first
// and redraws afterwards. A table number outside 0..17 is a defect and fatal.
void LoadPresetTvTable(cmcEeprom& image, int n, int destination);
