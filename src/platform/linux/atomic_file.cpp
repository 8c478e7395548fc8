/*
 * Replaces a file by writing a temp file beside it, syncing that to disk, renaming it over the
 * target and syncing the folder, each step only after the one before succeeded. Descriptors sit in
 * an owning wrapper, so a throw still closes them, and failed system calls surface as
 * std::system_error with the path concerned. Reading a whole file uses the same pieces.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

namespace tevlo::platform {

namespace {

namespace fs = std::filesystem;

// The default argument is evaluated at each call, so errno is taken before building the message
// can change it.
[[noreturn]] void fail(const fs::path& path, int error = errno) {
    throw std::system_error(error, std::generic_category(), path.string());
}

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    // Closes now so that a delayed write error is not lost.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

void write_all(int fd, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(path);
        }
        // A write may take only part of the bytes: of 10 with 4 written, the loop goes on with the
        // last 6.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

// A new temp file beside `path`: mkostemp makes it the user's alone; for the
// usual permissions it is created with 0666, which the umask narrows.
UniqueFd create_temp_file(const fs::path& path, FileAccess access, std::string& name) {
    if (access == FileAccess::owner_only) {
        name = path.string() + ".tmp-XXXXXX";
        return UniqueFd(mkostemp(name.data(), O_CLOEXEC));
    }
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path.string() + ".tmp-";
        for (int i = 0; i < 6; ++i) {
            name += letters[random() % (sizeof letters - 1)];
        }
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; success and other errors leave at once,
        // the latter as -1 with errno set for the caller.
        if (fd >= 0 || errno != EEXIST) {
            return UniqueFd(fd);
        }
    }
    return UniqueFd(-1);
}

}  // namespace

void write_file_atomically(const fs::path& path, std::string_view bytes, FileAccess access) {
    std::string name;
    UniqueFd fd = create_temp_file(path, access, name);
    if (fd.get() < 0) {
        fail(path);
    }
    const fs::path temp = name;
    try {
        write_all(fd.get(), bytes, temp);
        // The data must be on disk before the rename, or a crash could leave the name pointing at
        // incomplete content.
        if (fsync(fd.get()) != 0 || fd.close() != 0) {
            fail(temp);
        }
        if (std::rename(temp.c_str(), path.c_str()) != 0) {
            fail(path);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // The rename only survives a crash once the folder is on disk too.
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new content is already in place here, so a throw no longer means the old file was kept.
    if (dir_fd.get() < 0 || fsync(dir_fd.get()) != 0) {
        fail(dir);
    }
}

std::optional<std::string> read_whole_file(const fs::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // Only a missing file gives nullopt; an empty one gives an empty string, and one that may
        // not be read throws.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        fail(path);
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(path);
        }
        if (got == 0) {
            return text;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace tevlo::platform
