#pragma once

class cmcEeprom;

// The factory state of a receiver of the given destination, as a new document starts: the
// image is sized to the document's 38185 bytes and filled from the receiver's data tables in
// the order that lets later areas overwrite earlier ones. A destination outside 0..15 (16 is
// "none stored") builds destination 0.
void BuildNewDocumentImage(cmcEeprom& image, int destination);
