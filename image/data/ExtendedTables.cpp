/*
 * Holds the two built-in extended tables, each filled from an included byte list, and returns
 * table A for A and B otherwise.
 */
#include "image/data/ExtendedTables.h"

namespace imagedata {

namespace {
const ExtendedTableBytes kTableA = {
#include "extended-table-a.inc"
};
const ExtendedTableBytes kTableB = {
#include "extended-table-b.inc"
};
} // namespace

const ExtendedTableBytes& BuiltInExtendedTable(ExtendedTable table) { return table == ExtendedTable::A ? kTableA : kTableB; }

} // namespace imagedata
