#include "platform/single_instance.h"

#include "platform/known_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>

namespace tevlo::platform {

struct SingleInstanceGuard::Handle {
    explicit Handle(int descriptor) : fd(descriptor) {}
    ~Handle() { ::close(fd); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    int fd;
};

namespace {

std::filesystem::path lock_path(const std::string& mutex_name) {
    // Windows session-local names start with this; a per-user folder is local
    // to the session already.
    constexpr std::string_view local_prefix = "Local\\";
    std::string name = mutex_name.starts_with(local_prefix) ? mutex_name.substr(local_prefix.size()) : mutex_name;
    for (char& c : name) {
        if (c == '/' || c == '\\') {
            c = '_';
        }
    }
    const std::filesystem::path dir = runtime_dir();
    // The temp folder is shared by all users; each needs a lock of its own.
    if (dir == temp_dir()) {
        return dir / (name + "-" + std::to_string(user_id()) + ".lock");
    }
    return dir / (name + ".lock");
}

}  // namespace

SingleInstanceGuard::SingleInstanceGuard(const std::string& mutex_name) {
    const std::filesystem::path path = lock_path(mutex_name);
    // O_NOFOLLOW: in the shared temp folder someone else could plant a link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return;
    }
    int result = 0;
    while ((result = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        _handle = std::make_unique<Handle>(fd);
        return;
    }
    already_running_ = errno == EWOULDBLOCK;
    ::close(fd);
}

SingleInstanceGuard::~SingleInstanceGuard() { close(); }

void SingleInstanceGuard::close() { _handle.reset(); }

}  // namespace tevlo::platform
