#include "platform/atomic_file.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

namespace tevlo::platform {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& path, DWORD error = GetLastError()) {
    throw std::system_error(static_cast<int>(error), std::system_category(), path.string());
}

class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != FALSE;
    }

private:
    HANDLE handle_;
};

// Readers and virus scanners hold files open for a moment; replacing such a
// file is refused until they let go.
constexpr DWORD REPLACE_PATIENCE_MS = 5000;
constexpr DWORD REPLACE_RETRY_MS = 10;

// The information class of a rename with flags, number 22 since Windows 10
// 1607; older headers leave it out.
constexpr auto RENAME_INFO_WITH_FLAGS = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames the open file over `path` the way POSIX does: the old file goes
// even while others hold it open (where they let it be deleted). Windows 10
// offers this since 1607; elsewhere the call fails and the caller falls back.
bool replace_with_posix_semantics(HANDLE file, const fs::path& path) {
    const std::wstring target = fs::absolute(path).wstring();
    const std::size_t size = offsetof(FILE_RENAME_INFO, FileName) + (target.size() + 1) * sizeof(wchar_t);
    std::vector<std::uint64_t> buffer(size / sizeof(std::uint64_t) + 1);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
    return SetFileInformationByHandle(file, RENAME_INFO_WITH_FLAGS, info, static_cast<DWORD>(size)) != FALSE;
}

// Replaces `path` by the closed file `temp`, waiting a while for readers that
// hold `path` open.
bool replace_file(const fs::path& temp, const fs::path& path) {
    const DWORD started = GetTickCount();
    for (;;) {
        if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
            GetTickCount() - started > REPLACE_PATIENCE_MS) {
            SetLastError(error);
            return false;
        }
        Sleep(REPLACE_RETRY_MS);
    }
}

}  // namespace

// Files inherit the folder's permissions on Windows, so both kinds of access
// are written alike.
void write_file_atomically(const fs::path& path, std::string_view bytes, FileAccess) {
    const fs::path temp = path.wstring() + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetCurrentThreadId());
    UniqueHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        fail(temp);
    }
    try {
        while (!bytes.empty()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1U << 30));
            if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) {
                fail(temp);
            }
            bytes.remove_prefix(written);
        }
        if (!FlushFileBuffers(file.get())) {
            fail(temp);
        }
        if (replace_with_posix_semantics(file.get(), path)) {
            file.close();
            return;
        }
        if (!file.close()) {
            fail(temp);
        }
        if (!replace_file(temp, path)) {
            fail(path);
        }
    } catch (...) {
        file.close();
        DeleteFileW(temp.c_str());
        throw;
    }
}

std::optional<std::string> read_whole_file(const fs::path& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return std::nullopt;
        }
        fail(path, error);
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            fail(path);
        }
        if (got == 0) {
            return text;
        }
        text.append(buffer, got);
    }
}

}  // namespace tevlo::platform
