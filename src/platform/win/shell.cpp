#include "platform/shell.h"

#include "platform/known_folders.h"
#include "platform/win/shell_text.h"
#include "platform/win/utf16.h"

#include <windows.h>
#include <shellapi.h>

#include <stdexcept>

namespace tevlo::platform {

namespace {

// ShellExecuteW may hand the work to shell extensions through COM; the Qt
// interface thread, which calls this, has COM set up.
bool shell_open(const std::wstring& target) {
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Values up to 32 are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

class WindowsShell final : public Shell {
public:
    bool open_url(const std::string& url) override {
        try {
            return shell_open(win::widen(url));
        } catch (const std::invalid_argument&) {
            return false;
        }
    }

    bool open_file(const std::filesystem::path& file) override { return shell_open(file.wstring()); }

    bool start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) override {
        std::wstring line;
        try {
            line = win::widen(win::command_line(path_to_utf8(program), arguments));
        } catch (const std::invalid_argument&) {
            return false;
        }
        // Without an application name the first token of the line names the
        // program and the search path is used. The line must be writable.
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            return false;
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }

    // A mailto: address cannot carry an attachment, so draft.attachment is
    // left out here.
    bool compose_mail(const MailDraft& draft) override {
        try {
            return shell_open(win::widen(win::mailto_address(draft.to, draft.subject, draft.body)));
        } catch (const std::invalid_argument&) {
            return false;
        }
    }
};

}  // namespace

std::unique_ptr<Shell> open_system_shell() { return std::make_unique<WindowsShell>(); }

}  // namespace tevlo::platform
