/*
 * Appends bytes to a file that several processes may share, on a handle opened once in the
 * constructor and held until destruction. A caller takes a Lock around its work, can ask
 * still_at_path() whether the path still names the open file, and then calls size() or append(). A
 * failed system call throws std::system_error with the path, except in still_at_path(), which
 * answers false, and in the destructors.
 */
#include "platform/append_file.h"

#include <windows.h>

#include <system_error>

namespace tevlo::platform {

struct AppendFile::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {
// Reads GetLastError(), so it must run directly after the failed call.
[[noreturn]] void fail(const std::filesystem::path& path) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), path.string());
}
}  // namespace

AppendFile::AppendFile(const std::filesystem::path& path) : handle_(std::make_unique<Handle>()), path_(path) {
    // Other processes may append too, and may rename the file when they rotate
    // it. Locking a range needs read or write access to the data.
    handle_->file = CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // The destructor does not run when the constructor throws; there is no open handle to close
    // here.
    if (handle_->file == INVALID_HANDLE_VALUE) {
        fail(path);
    }
}

AppendFile::~AppendFile() { CloseHandle(handle_->file); }

std::uintmax_t AppendFile::size() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_->file, &size)) {
        fail(path_);
    }
    return static_cast<std::uintmax_t>(size.QuadPart);
}

void AppendFile::append(std::string_view bytes) {
    // WriteFile may report fewer bytes than asked, so the rest is offered again. An empty text
    // writes nothing.
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle_->file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            fail(path_);
        }
        bytes.remove_prefix(written);
    }
}

bool AppendFile::still_at_path() const {
    HANDLE at_path = CreateFileW(path_.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (at_path == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION open_info{};
    BY_HANDLE_FILE_INFORMATION path_info{};
    // Volume serial and file index together identify a file, whatever its name. `at_path` stays
    // open during the comparison.
    const bool same = GetFileInformationByHandle(handle_->file, &open_info) &&
                      GetFileInformationByHandle(at_path, &path_info) &&
                      open_info.dwVolumeSerialNumber == path_info.dwVolumeSerialNumber &&
                      open_info.nFileIndexHigh == path_info.nFileIndexHigh &&
                      open_info.nFileIndexLow == path_info.nFileIndexLow;
    CloseHandle(at_path);
    return same;
}

AppendFile::Lock::Lock(AppendFile& file) : file_(file) {
    // Offset 0 with the largest length also covers bytes appended later. Without a
    // fail-immediately flag the call waits for the current holder.
    OVERLAPPED whole{};
    if (!LockFileEx(file_.handle_->file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        fail(file_.path_);
    }
}

AppendFile::Lock::~Lock() {
    // Unlocking must name exactly the range that was locked.
    OVERLAPPED whole{};
    UnlockFileEx(file_.handle_->file, 0, MAXDWORD, MAXDWORD, &whole);
}

}  // namespace tevlo::platform
