/*
 * Maps sheet rows of the auto-write list to records: the first written position is found by
 * scanning back from the list's end, and a row is an offset from it.
 */
#include "cells/AutoWriteOrder.h"

#include "cells/ImageMap.h"
#include "image/cmcEeprom.h"

using namespace imagemap;

int AutoWriteFirstPosition(const cmcEeprom& image)
{
    int position = kAutoWriteCount;
    while (position > 0 && image.GetByte(kAutoWriteOrder + position - 1) < kAutoWriteCount)
        --position;
    return position;
}

int AutoWriteRecordOfRow(const cmcEeprom& image, int row)
{
    if (row < 0)
        return -1;
    int position = AutoWriteFirstPosition(image) + row;
    if (position >= kAutoWriteCount)
        return -1;
    int record = image.GetByte(kAutoWriteOrder + position);
    // An entry of kAutoWriteCount or more is empty, so its row reads blank.
    return record < kAutoWriteCount ? record : -1;
}
