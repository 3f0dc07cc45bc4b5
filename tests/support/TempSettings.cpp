/*
 * Keeps one temporary folder for the whole process and points the XDG config, system config,
 * runtime and data variables at subfolders of it. The other functions delete the program's
 * settings files or report paths inside that same folder.
 */
#include "tests/support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace testsupport {

namespace {
QTemporaryDir& root()
{
    // A function-local static is created on the first call and removed with its contents at
    // process exit, so every caller sees the same path.
    static QTemporaryDir dir;
    return dir;
}
} // namespace

void IsolateSettings()
{
    QString base = root().path();
    QDir().mkpath(base + "/config");
    QDir().mkpath(base + "/system");
    QDir().mkpath(base + "/runtime");
    QDir().mkpath(base + "/data");
    // The runtime folder is limited to its owner because Qt warns about a runtime directory with
    // wider permissions.
    QFile::setPermissions(base + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (base + "/config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (base + "/system").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toUtf8());
    qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
}

void ClearSettings()
{
    QString base = root().path();
    QFile::remove(base + "/config/Ferx/Pelrun.conf");
    QFile::remove(base + "/system/Ferx/Pelrun.conf");
}

std::string UserSettingsFile() { return (root().path() + "/config/Ferx/Pelrun.conf").toStdString(); }
std::string TempRoot() { return root().path().toStdString(); }

} // namespace testsupport
