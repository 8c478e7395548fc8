#pragma once

#include "settings/app_settings.h"
#include "platform/autostart.h"
#include "platform/registry_hive.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::settings {

inline constexpr std::string_view INSTALLATION_ID_VALUE_NAME = "InstallationId";

// Keeps AppSettings under the program's registry key. Reading is forgiving:
// anything missing, damaged or of the wrong type gives the default. Write errors
// are not caught (platform::RegistryError reaches the caller).
class RegistryStore {
public:
    explicit RegistryStore(std::unique_ptr<platform::RegistryHive> hive,
                           std::string key = std::string(core::REGISTRY_APP_KEY));

    // A number stored as text is read if it is a whole number; a text read as
    // a number that is not one, binary data and read errors give nullopt.
    std::optional<long long> _read_number(std::string_view name);
    std::optional<std::string> _read_text(std::string_view name);
    long long _read_number(std::string_view name, long long fallback) {
        return _read_number(name).value_or(fallback);
    }
    std::string _read_text(std::string_view name, std::string fallback) {
        return _read_text(name).value_or(std::move(fallback));
    }

    // Reads, corrects and at once writes back the whole record; a write-back
    // that fails (a folder the user may only read) is only logged.
    AppSettings load();
    // Writes every value of the record in one go.
    void save(const AppSettings& settings);

    // A random identifier of this installation, made on first use and kept
    // under the settings key as INSTALLATION_ID_VALUE_NAME; 32 hex digits.
    std::string installation_id();

    // Carries the user's autostart switch into every per-user start entry: the
    // Run value, its StartupApproved value, the entry in the startup folder and
    // that folder's StartupApproved value. Writing the same state again changes
    // nothing. Only a failure at the Run value reaches the caller
    // (platform::RegistryError); the rest is logged as a warning and skipped.
    void apply_autostart(bool enabled, const platform::Autostart& places);

    // The hive itself, for texts that show keys beside the settings.
    platform::RegistryHive& hive() { return *hive_; }

private:
    // The stored value as it is; read errors are logged and read as missing.
    std::optional<platform::RegValue> _read_raw(std::string_view name);

    void _apply_startup_approved(bool enabled);
    void _apply_startup_folder_shortcut(bool enabled, const platform::Autostart& places);
    void _apply_startup_folder_approved(bool enabled);
    // Writes the "enabled" bytes under `key`, or deletes the value.
    void _write_startup_approved(std::string_view key, std::string_view name, bool enabled);

    std::unique_ptr<platform::RegistryHive> hive_;
    std::string key_;
    // While a load runs: the key's values, read once, since every reading of
    // the hive may go through the whole file.
    std::optional<std::vector<platform::NamedValue>> loaded_;
};

// The current user's hive, with damage to it reported in the log.
std::unique_ptr<platform::RegistryHive> open_user_hive();

}  // namespace tevlo::settings
