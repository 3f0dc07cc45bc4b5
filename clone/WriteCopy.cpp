/*
 * Prepares what a write sends besides the document. The receiver's FCC inhibit flag picks an
 * extended table, which is taken from a user file when that file has the right size. The choice
 * between the write lists with and without that table is made by comparing the copy's table
 * identifier and version with the receiver information.
 */
#include "clone/WriteCopy.h"

#include "clone/CloneRanges.h"
#include "clone/indReceiverInfo.h"
#include "image/cmcEeprom.h"
#include "platform/DataFolder.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <QFile>

namespace writecopy {

imagedata::ExtendedTableBytes ExtendedTableFor(const indReceiverInfo& info)
{
    imagedata::ExtendedTable which = info.FccInhibit() ? imagedata::ExtendedTable::A : imagedata::ExtendedTable::B;
    imagedata::ExtendedTableBytes table = imagedata::BuiltInExtendedTable(which);
    std::string path = platform::dataFolder() + "/tables/extended-table-" +
                       (which == imagedata::ExtendedTable::A ? "a" : "b") + ".bin";
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.exists())
        return table;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(qint64(imagedata::kExtendedTableSize) + 1);
    if (bytes.size() != qsizetype(imagedata::kExtendedTableSize)) {
        std::string text = GText("GI_Mess_CloneTable_Size", 0);
        if (size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, platform::fileNameToText(path));
        platform::showMessage(text + "\n" + GText("GI_Mess_CloneTable_Size", 1), GText("GI_Sys_AppTitle", 0),
                              platform::Icon::Exclamation);
        return table;
    }
    std::copy(bytes.begin(), bytes.end(), table.begin());
    return table;
}

uint32_t TableVersion(const cmcEeprom& copy)
{
    constexpr int32_t base = cloneranges::kExtendedTableAddress;
    return uint32_t(copy.GetByte(base + 6)) << 16 | uint32_t(copy.GetByte(base + 8)) << 8 | copy.GetByte(base + 9);
}

bool SendsExtendedTable(const cmcEeprom& copy, const indReceiverInfo& info)
{
    constexpr int32_t base = cloneranges::kExtendedTableAddress;
    for (int i = 0; i < 4; ++i)
        if (copy.GetByte(base + 2 + i) != info.Bytes()[19 + size_t(i)])
            return false;
    // Equal versions do not send the table; it goes only when the copy's table is strictly newer
    // than the receiver's version.
    return info.VersionValue() < TableVersion(copy);
}

const cmcCloneRange* WriteList(const cmcEeprom& copy, const indReceiverInfo& info)
{
    return SendsExtendedTable(copy, info) ? cloneranges::kWriteWithTable : cloneranges::kWrite;
}

} // namespace writecopy
