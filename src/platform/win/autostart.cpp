#include "platform/autostart.h"

#include "platform/known_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <system_error>

namespace tevlo::platform {

namespace {

std::filesystem::path known_startup_folder() {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_Startup, 0, nullptr, &path);
    std::filesystem::path folder;
    if (SUCCEEDED(result)) {
        folder = std::filesystem::path(path);
    }
    // The buffer is the caller's to free even when the call failed.
    CoTaskMemFree(path);
    return folder;
}

class WindowsAutostart final : public Autostart {
public:
    bool can_autostart() const override {
        const std::filesystem::path folder = startup_folder();
        std::error_code error;
        return !folder.empty() && std::filesystem::is_directory(folder, error);
    }

    std::filesystem::path startup_folder() const override {
        if (std::filesystem::path folder = known_startup_folder(); !folder.empty()) {
            return folder;
        }
        const std::filesystem::path roaming = user_config_dir();
        if (roaming.empty()) {
            return {};
        }
        return roaming / L"Microsoft" / L"Windows" / L"Start Menu" / L"Programs" / L"Startup";
    }
};

}  // namespace

std::unique_ptr<Autostart> open_system_autostart() { return std::make_unique<WindowsAutostart>(); }

}  // namespace tevlo::platform
