#include "platform/autostart.h"

#include "platform/known_folders.h"
#include "platform/win/utf16.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <system_error>
#include <utility>
#include <vector>

namespace tevlo::platform {

namespace {

namespace fs = std::filesystem;

fs::path roaming_dir() {
    if (const std::string app_data = env_text("APPDATA"); !app_data.empty()) {
        return path_from_utf8(app_data);
    }
    return home_dir() / L"AppData" / L"Roaming";
}

fs::path programs_dir() { return roaming_dir() / L"Microsoft" / L"Windows" / L"Start Menu" / L"Programs"; }

// Releases a COM interface pointer.
template <typename T>
struct ComRelease {
    void operator()(T* object) const { object->Release(); }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

// The target in quotes and the arguments, as the shell reads the shortcut.
std::optional<std::string> shortcut_command(const fs::path& shortcut) {
    IShellLinkW* raw_link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&raw_link)))) {
        return std::nullopt;
    }
    const ComPtr<IShellLinkW> link(raw_link);
    IPersistFile* raw_file = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&raw_file)))) {
        return std::nullopt;
    }
    const ComPtr<IPersistFile> file(raw_file);
    // Long paths and command lines both end within 32767 characters.
    std::vector<wchar_t> target(32768);
    std::vector<wchar_t> arguments(32768);
    if (FAILED(file->Load(shortcut.c_str(), STGM_READ)) ||
        link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, SLGP_RAWPATH) != S_OK ||
        FAILED(link->GetArguments(arguments.data(), static_cast<int>(arguments.size())))) {
        return std::nullopt;
    }
    std::string command = "\"" + win::narrow(target.data()) + "\"";
    if (arguments[0] != L'\0') {
        command += " " + win::narrow(arguments.data());
    }
    return command;
}

class WindowsAutostart final : public Autostart {
public:
    explicit WindowsAutostart(EntryNames names) : names_(std::move(names)) {}

    std::string autostart_command() const override { return "\"" + path_to_utf8(executable_path()) + "\""; }

    fs::path startup_entry_path() const override { return programs_dir() / L"Startup" / path_from_utf8(names_.shortcut); }

    // The installation's own shortcut; the program never makes it.
    fs::path installed_entry_path() const override {
        return programs_dir() / path_from_utf8(names_.start_menu_vendor) / path_from_utf8(names_.start_menu_folder) /
               path_from_utf8(names_.shortcut);
    }

    // Windows starts the Run value's command itself; no shortcut is made up.
    std::optional<std::string> own_entry_text() const override { return std::nullopt; }

    // The interface thread may hold COM already, in either mode; only an
    // initialisation made here is undone.
    std::optional<std::string> startup_entry_command() const override {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        std::optional<std::string> command = shortcut_command(startup_entry_path());
        if (SUCCEEDED(com)) {
            CoUninitialize();
        }
        return command;
    }

private:
    EntryNames names_;
};

}  // namespace

std::unique_ptr<Autostart> open_system_autostart(const EntryNames& names) {
    return std::make_unique<WindowsAutostart>(names);
}

// CopyFileW keeps the times of the source.
void copy_file_with_times(const fs::path& from, const fs::path& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
        const auto code = static_cast<int>(GetLastError());
        throw fs::filesystem_error("cannot copy file", from, to, std::error_code(code, std::system_category()));
    }
}

}  // namespace tevlo::platform
