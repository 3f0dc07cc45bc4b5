/*
 * Wraps a QSettings in native format for the user or system scope and turns group and name pairs
 * into its slash-separated keys. Reads check the stored value's type before converting it. Writes
 * refuse an unwritable store, and sync flushes and reports QSettings' status.
 */
#include "SettingsStore.h"

#include <QSettings>

namespace platform {

namespace {
QString key(const std::string& group, const std::string& name)
{
    // Values at the top of the key (such as "Language") have no group.
    if (group.empty())
        return QString::fromStdString(name);
    // For example, group Ports and name COM1 give the key Ports/COM1.
    return QString::fromStdString(group) + '/' + QString::fromStdString(name);
}
} // namespace

SettingsStore::SettingsStore(Scope scope)
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat,
                                            scope == Scope::User ? QSettings::UserScope : QSettings::SystemScope,
                                            "Ferx", "Pelrun"))
{
    // Without this, a user-scope store would also see values from the system scope.
    settings_->setFallbacksEnabled(false);
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::hasGroup(const std::string& group) const
{
    return settings_->childGroups().contains(QString::fromStdString(group));
}

std::optional<int32_t> SettingsStore::readInt(const std::string& group, const std::string& name) const
{
    QVariant v = settings_->value(key(group, name));
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    qlonglong n = v.toLongLong(&ok);
    if (!ok) {
        // A DWORD may be stored as an unsigned 32-bit value.
        qulonglong u = v.toULongLong(&ok);
        if (!ok || u > 0xFFFFFFFFull)
            return std::nullopt;
        return int32_t(uint32_t(u));
    }
    // Accepts both the signed and the unsigned 32-bit range; values above INT32_MAX wrap, so
    // 4294967295 reads as -1.
    if (n < INT32_MIN || n > qlonglong(UINT32_MAX))
        return std::nullopt;
    return int32_t(uint32_t(n));
}

std::optional<std::string> SettingsStore::readString(const std::string& group, const std::string& name) const
{
    QVariant v = settings_->value(key(group, name));
    // A value stored with any other type is reported as missing rather than converted.
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString().toStdString();
}

bool SettingsStore::writeInt(const std::string& group, const std::string& name, int32_t value)
{
    if (!settings_->isWritable())
        return false;
    // Returns true once the value is queued in QSettings; whether it reached storage shows only in
    // sync().
    settings_->setValue(key(group, name), value);
    return true;
}

bool SettingsStore::writeString(const std::string& group, const std::string& name, const std::string& value)
{
    if (!settings_->isWritable())
        return false;
    settings_->setValue(key(group, name), QString::fromStdString(value));
    return true;
}

bool SettingsStore::sync()
{
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

bool SettingsStore::isWritable() const { return settings_->isWritable(); }

std::string SettingsStore::fileName() const { return settings_->fileName().toStdString(); }

} // namespace platform
