#include "platform/atomic_file.h"

#include <windows.h>

#include <system_error>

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

}  // namespace

// Files inherit the folder's permissions on Windows, so both kinds of access
// are written alike.
void write_file_atomically(const fs::path& path, std::string_view bytes, FileAccess) {
    const fs::path temp = path.wstring() + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetCurrentThreadId());
    UniqueHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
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
        if (!FlushFileBuffers(file.get()) || !file.close()) {
            fail(temp);
        }
        if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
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
