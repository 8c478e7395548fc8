#include "platform/shell.h"

#include "platform/known_folders.h"
#include "platform/win/shell_text.h"
#include "platform/win/utf16.h"

#include <windows.h>
#include <shellapi.h>

#include <array>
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

// Simple MAPI, declared here in its published wide-character layouts: the
// program loads the mail system's library at run time.
struct MapiRecipDescW {
    ULONG ulReserved;
    ULONG ulRecipClass;
    PWSTR lpszName;
    PWSTR lpszAddress;
    ULONG ulEIDSize;
    PVOID lpEntryID;
};

struct MapiFileDescW {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    PWSTR lpszPathName;
    PWSTR lpszFileName;
    PVOID lpFileType;
};

struct MapiMessageW {
    ULONG ulReserved;
    PWSTR lpszSubject;
    PWSTR lpszNoteText;
    PWSTR lpszMessageType;
    PWSTR lpszDateReceived;
    PWSTR lpszConversationID;
    ULONG flFlags;
    MapiRecipDescW* lpOriginator;
    ULONG nRecipCount;
    MapiRecipDescW* lpRecips;
    ULONG nFileCount;
    MapiFileDescW* lpFiles;
};

using MapiSendMailW = ULONG(WINAPI*)(ULONG_PTR session, ULONG_PTR window, MapiMessageW* message, ULONG flags,
                                      ULONG reserved);

constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_LOGON_UI = 0x00000001;
constexpr ULONG MAPI_DIALOG = 0x00000008;
// The attachment is not placed inside the text.
constexpr ULONG MAPI_NO_POSITION = 0xFFFFFFFF;

// The mail program's compose window, with the file attached. Blocks until the
// user leaves that window; true only when the mail system reports success.
bool mapi_send_mail(const MailDraft& draft) {
    const HMODULE library = LoadLibraryW(L"MAPI32.DLL");
    if (library == nullptr) {
        return false;
    }
    const auto send = reinterpret_cast<MapiSendMailW>(
        reinterpret_cast<void*>(GetProcAddress(library, "MAPISendMailW")));
    bool sent = false;
    if (send != nullptr) {
        std::wstring name = win::widen(draft.to);
        std::wstring address = L"SMTP:" + name;
        std::wstring subject = win::widen(draft.subject);
        std::wstring text = win::widen(win::crlf_lines(draft.body));
        std::wstring path = draft.attachment.wstring();
        std::wstring file_name = draft.attachment.filename().wstring();
        MapiRecipDescW recipient{0, MAPI_TO, name.data(), address.data(), 0, nullptr};
        MapiFileDescW file{0, 0, MAPI_NO_POSITION, path.data(), file_name.data(), nullptr};
        MapiMessageW message{};
        message.lpszSubject = subject.data();
        message.lpszNoteText = text.data();
        message.nRecipCount = 1;
        message.lpRecips = &recipient;
        if (!draft.attachment.empty()) {
            message.nFileCount = 1;
            message.lpFiles = &file;
        }
        sent = send(0, 0, &message, MAPI_DIALOG | MAPI_LOGON_UI, 0) == 0;
    }
    FreeLibrary(library);
    return sent;
}

std::optional<std::filesystem::path> search_path(const wchar_t* name) {
    std::array<wchar_t, MAX_PATH> found{};
    const DWORD length = SearchPathW(nullptr, name, nullptr, static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length == 0 || length >= found.size()) {
        return std::nullopt;
    }
    return std::filesystem::path(std::wstring(found.data(), length));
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

    bool open_link(const std::string& link) override {
        try {
            return shell_open(win::widen(link));
        } catch (const std::invalid_argument&) {
            return false;
        }
    }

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
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                            &process)) {
            return false;
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }

    std::optional<std::filesystem::path> find_thunderbird() override {
        if (std::optional<std::filesystem::path> found = search_path(L"thunderbird.exe")) {
            return found;
        }
        for (const wchar_t* candidate : {L"C:\\Program Files\\Mozilla Thunderbird\\thunderbird.exe",
                                         L"C:\\Program Files (x86)\\Mozilla Thunderbird\\thunderbird.exe"}) {
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error)) {
                return std::filesystem::path(candidate);
            }
        }
        return std::nullopt;
    }

    bool compose_mail(const MailDraft& draft) override {
        try {
            return mapi_send_mail(draft);
        } catch (const std::invalid_argument&) {
            return false;
        }
    }
};

}  // namespace

// Simple MAPI answers for itself; there is no grace to give.
std::unique_ptr<Shell> open_system_shell(std::chrono::milliseconds) { return std::make_unique<WindowsShell>(); }

}  // namespace tevlo::platform
