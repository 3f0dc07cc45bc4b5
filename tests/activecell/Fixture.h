#pragma once

#include <string>

class cmcEeprom;

namespace activecelltest {

// An empty document: every list blank, no banks, no voice tracks, the band defaults, the
// common settings of destination 1 and the format tag, in an image of the document's size.
void MakeEmptyDocument(cmcEeprom& image);

// The empty document with a few channels of every kind, each showing something a sheet must
// get right: steps, tones, duplex, names with symbols, skips, a bank slot claimed twice, a
// channel without a frequency yet, scan edges, auto-write, TV and preset channels.
void MakeVariedDocument(cmcEeprom& image);

// The varied document as a clone data file.
bool WriteVariedFile(const std::string& fileName);

} // namespace activecelltest
