#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tevlo::platform {

struct AppendFile::Handle {
    int fd = -1;
};

namespace {
[[noreturn]] void fail(const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), path.string());
}
}  // namespace

// The log is the user's alone like the program's other files, and so are its
// rotated copies, which are this file renamed. A file an earlier version left
// readable by others is narrowed; one of another owner is still written.
AppendFile::AppendFile(const std::filesystem::path& path) : handle_(std::make_unique<Handle>()), path_(path) {
    handle_->fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (handle_->fd < 0) {
        fail(path);
    }
    struct stat info {};
    if (fstat(handle_->fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle_->fd);
        errno = EISDIR;
        fail(path);
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::fchmod(handle_->fd, info.st_mode & S_IRWXU);
    }
}

AppendFile::~AppendFile() { ::close(handle_->fd); }

std::uintmax_t AppendFile::size() const {
    struct stat info {};
    if (fstat(handle_->fd, &info) != 0) {
        fail(path_);
    }
    return static_cast<std::uintmax_t>(info.st_size);
}

void AppendFile::append(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(handle_->fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(path_);
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

bool AppendFile::still_at_path() const {
    struct stat open_info {};
    struct stat path_info {};
    return fstat(handle_->fd, &open_info) == 0 && ::stat(path_.c_str(), &path_info) == 0 &&
           open_info.st_ino == path_info.st_ino && open_info.st_dev == path_info.st_dev;
}

AppendFile::Lock::Lock(AppendFile& file) : file_(file) {
    while (flock(file_.handle_->fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

AppendFile::Lock::~Lock() { flock(file_.handle_->fd, LOCK_UN); }

}  // namespace tevlo::platform
