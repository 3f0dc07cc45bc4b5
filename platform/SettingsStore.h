#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace platform {

// The registry of the host system, as the program uses it: values in named subkeys of one
// key, read with their type checked. Over QSettings with organisation "Ferx" and application
// "Pelrun" (on Linux ~/.config/Ferx/Pelrun.conf for the user scope).
class SettingsStore {
public:
    enum class Scope { User, System };

    explicit SettingsStore(Scope scope);
    ~SettingsStore();

    // A subkey "exists" once any value was written under it.
    [[nodiscard]] bool hasGroup(const std::string& group) const;
    // Empty when the value is missing or is not of the asked type.
    [[nodiscard]] std::optional<int32_t> readInt(const std::string& group, const std::string& name) const;
    [[nodiscard]] std::optional<std::string> readString(const std::string& group, const std::string& name) const;

    // False when the store cannot be written.
    bool writeInt(const std::string& group, const std::string& name, int32_t value);
    bool writeString(const std::string& group, const std::string& name, const std::string& value);
    bool sync();

    [[nodiscard]] bool isWritable() const;
    [[nodiscard]] std::string fileName() const;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace platform
