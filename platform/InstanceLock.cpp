/*
 * Places the lock file in the runtime folder, falling back to the temp folder, with the name
 * reduced to safe characters. The lock is tried once without waiting, and that result decides
 * isFirst.
 */
#include "InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform {

std::string InstanceLock::pathFor(const std::string& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QString file = QString::fromStdString(name);
    // Every other character becomes '_': "my app/1" gives "my_app_1".
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QDir(folder).filePath(file + QStringLiteral(".lock")).toStdString();
}

InstanceLock::InstanceLock(const std::string& name)
    : lock_(std::make_unique<QLockFile>(QString::fromStdString(pathFor(name))))
{
    lock_->setStaleLockTime(0);
    first_ = lock_->tryLock(0);
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release()
{
    // The lock is only unlocked when it is held, so calling release again is harmless.
    if (first_)
        lock_->unlock();
    first_ = false;
}

} // namespace platform
