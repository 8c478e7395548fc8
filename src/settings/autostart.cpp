// The registry store's side of autostart: the Run value, the StartupApproved
// values Windows keeps beside it, and the entry in the startup folder.

#include "settings/registry_store.h"

#include "core/app_logging.h"
#include "platform/atomic_file.h"

namespace tevlo::settings {

namespace fs = std::filesystem;
using platform::RegValue;

void RegistryStore::apply_autostart(bool enabled, const platform::Autostart& places) {
    const std::string run_key(core::REGISTRY_RUN_KEY);
    const std::string name(core::AUTOSTART_VALUE_NAME);
    hive_->create_key(run_key);
    if (enabled) {
        hive_->write_value(run_key, name, RegValue::text(places.autostart_command()));
    } else {
        hive_->delete_value(run_key, name);
    }
    _apply_startup_approved(enabled);
    _apply_startup_folder_shortcut(enabled, places);
}

void RegistryStore::_write_startup_approved(std::string_view key, std::string_view name, bool enabled) {
    const std::string approved_key(key);
    hive_->create_key(approved_key);
    if (enabled) {
        const platform::RegBinary bytes(core::STARTUP_APPROVED_ENABLED_BYTES.begin(), core::STARTUP_APPROVED_ENABLED_BYTES.end());
        hive_->write_value(approved_key, std::string(name), RegValue::binary(bytes));
    } else {
        hive_->delete_value(approved_key, std::string(name));
    }
}

// The task manager's switch for the Run entry: a value it left at "disabled"
// would keep Windows from starting the program the user just switched on.
void RegistryStore::_apply_startup_approved(bool enabled) {
    try {
        _write_startup_approved(core::REGISTRY_STARTUP_APPROVED_RUN_KEY, core::AUTOSTART_VALUE_NAME, enabled);
    } catch (const platform::RegistryError& error) {
        core::get_logger().warning("StartupApproved konnte nicht aktualisiert werden | fehler=%s", error.what());
    }
}

void RegistryStore::_apply_startup_folder_approved(bool enabled) {
    try {
        _write_startup_approved(core::REGISTRY_STARTUP_APPROVED_STARTUP_FOLDER_KEY, core::AUTOSTART_STARTUP_SHORTCUT_NAME, enabled);
    } catch (const platform::RegistryError& error) {
        core::get_logger().warning("StartupApproved fuer Startup-Ordner konnte nicht aktualisiert werden | fehler=%s",
                                   error.what());
    }
}

// The entry is a copy of the installation's own, so it starts the installed
// program the way the installation set it up. Without that original, where
// the entry is all that starts the program (Linux), an entry of the program's
// own starts the running program as the Run value would; elsewhere an entry
// already there is kept rather than made up.
void RegistryStore::_apply_startup_folder_shortcut(bool enabled, const platform::Autostart& places) {
    const fs::path entry = places.startup_entry_path();
    if (!enabled) {
        try {
            fs::remove(entry);
        } catch (const fs::filesystem_error& error) {
            core::get_logger().warning("Startup-Ordner-Verknuepfung konnte nicht entfernt werden | pfad=%s | fehler=%s",
                                       entry, error.what());
        }
        _apply_startup_folder_approved(false);
        return;
    }
    try {
        fs::create_directories(entry.parent_path());
        const fs::path installed = places.installed_entry_path();
        if (fs::exists(installed)) {
            platform::copy_file_with_times(installed, entry);
        } else if (const std::optional<std::string> own = places.own_entry_text()) {
            platform::write_file_atomically(entry, *own, platform::FileAccess::usual);
        } else if (!fs::exists(entry)) {
            core::get_logger().warning(
                "Startup-Ordner-Verknuepfung konnte nicht angelegt werden | startmenue_verknuepfung_fehlt=%s",
                installed);
            return;
        }
    } catch (const std::system_error& error) {
        core::get_logger().warning("Startup-Ordner-Verknuepfung konnte nicht aktualisiert werden | pfad=%s | fehler=%s",
                                   entry, error.what());
        return;
    }
    _apply_startup_folder_approved(true);
}

}  // namespace tevlo::settings
