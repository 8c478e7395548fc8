/*
 * Turns SIGTERM, SIGINT and SIGHUP into one call of a callback on an ordinary thread. The signal
 * handler writes a byte to a pipe, which wakes a detached thread blocked on the read end.
 */
#include "platform/session_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>

namespace tevlo::platform {

namespace {

int wake_pipe[2] = {-1, -1};

void on_signal(int) {
    const char byte = 1;
    const int saved = errno;
    // Only async-signal-safe work here: the watcher thread does the rest.
    [[maybe_unused]] const ssize_t ignored = write(wake_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void install_session_end_handler(std::function<void()> on_end) {
    // An open pipe means an earlier call got this far; the new callback is then dropped.
    if (wake_pipe[0] >= 0 || pipe2(wake_pipe, O_CLOEXEC) != 0) {
        return;
    }
    std::thread([on_end = std::move(on_end)] {
        char byte = 0;
        ssize_t got = 0;
        do {
            got = read(wake_pipe[0], &byte, 1);
        } while (got < 0 && errno == EINTR);
        if (got == 1) {
            on_end();
        }
    }).detach();

    // Installed after the pipe exists, so the handler has a descriptor to write to.
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace tevlo::platform
