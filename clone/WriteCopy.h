#pragma once

#include "clone/cmcCloneDrv.h"
#include "image/data/ExtendedTables.h"

class cmcEeprom;
class indReceiverInfo;

// What a write copy gets besides the document: the extended table for the receiver at 0x7800,
// and the choice of the write list by the version rule.
namespace writecopy {

// Table A for a receiver with the FCC inhibit flag, B otherwise: the user's file
// "tables/extended-table-a.bin" (or -b) in the data folder when it has 1024 bytes, else the
// built-in one. A file of another size is reported and left unused.
[[nodiscard]] imagedata::ExtendedTableBytes ExtendedTableFor(const indReceiverInfo& info);

// The table's version from the copy: byte 0x7806 x 65536 + byte 0x7808 x 256 + byte 0x7809.
[[nodiscard]] uint32_t TableVersion(const cmcEeprom& copy);

// The version rule: the table goes to the receiver when the copy's table identifier (0x7802-
// 0x7805) is the receiver's and the receiver's version is lower than the table's.
[[nodiscard]] bool SendsExtendedTable(const cmcEeprom& copy, const indReceiverInfo& info);

// The write list for the copy: with the extended table or without it.
[[nodiscard]] const cmcCloneRange* WriteList(const cmcEeprom& copy, const indReceiverInfo& info);

} // namespace writecopy
