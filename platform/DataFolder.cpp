/*
 * Joins Qt's generic data location with "Pelrun" and encodes the path for the file system.
 */
#include "DataFolder.h"

#include <QFile>
#include <QStandardPaths>

namespace platform {

std::string dataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QFile::encodeName(base + "/Pelrun").toStdString();
}

} // namespace platform
