#include "platform/autostart.h"

#include "platform/known_folders.h"

#include <windows.h>

#include <system_error>

namespace tevlo::platform {

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* shortcut_name = L"Tevlo News Watcher.lnk";

fs::path roaming_dir() {
    if (const std::string app_data = env_text("APPDATA"); !app_data.empty()) {
        return path_from_utf8(app_data);
    }
    return home_dir() / L"AppData" / L"Roaming";
}

fs::path programs_dir() { return roaming_dir() / L"Microsoft" / L"Windows" / L"Start Menu" / L"Programs"; }

class WindowsAutostart final : public Autostart {
public:
    std::string autostart_command() const override { return "\"" + path_to_utf8(executable_path()) + "\""; }

    fs::path startup_entry_path() const override { return programs_dir() / L"Startup" / shortcut_name; }

    // The installation's own shortcut, in the start-menu folder named by
    // START_MENU_VENDOR and START_MENU_FOLDER; the program never makes it.
    fs::path installed_entry_path() const override {
        return programs_dir() / L"TevloSoftware" / L"Tevlo News Watcher" / shortcut_name;
    }
};

}  // namespace

std::unique_ptr<Autostart> open_system_autostart() { return std::make_unique<WindowsAutostart>(); }

// CopyFileW keeps the times of the source.
void copy_file_with_times(const fs::path& from, const fs::path& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
        const auto code = static_cast<int>(GetLastError());
        throw fs::filesystem_error("cannot copy file", from, to, std::error_code(code, std::system_category()));
    }
}

}  // namespace tevlo::platform
