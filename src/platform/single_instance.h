#pragma once

#include <memory>
#include <string>

namespace tevlo::platform {

// Keeps one copy of the program per logon session. Windows: a named mutex;
// Linux: an flock on a lock file, which the kernel releases when the process dies.
class SingleInstanceGuard {
public:
    explicit SingleInstanceGuard(const std::string& mutex_name);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True when another process already holds the guard. When the guard could not
    // be created at all this is false and the program runs unprotected.
    bool already_running() const { return already_running_; }
    // Releases the guard; a second call does nothing.
    void close();

private:
    struct Handle;
    std::unique_ptr<Handle> _handle;
    bool already_running_ = false;
};

}  // namespace tevlo::platform
