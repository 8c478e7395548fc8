/*
 * Spawns a program with its standard output on a pipe and keeps the read end. The constructor
 * blocks until the first line has arrived or the wait runs out, and port() is derived from that
 * line, so a port above 0 tells the caller that the start worked; signals and terminate() belong
 * after that check. The process id is positive while a child still has to be reaped and -1
 * otherwise, which is how terminate() and the destructor avoid ending the same child twice.
 */
#pragma once

// The demo server as a child process: started on the given options, its base
// address read from the first line it prints, stopped when the object goes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tevlo::demo {

class ServerProcess {
public:
    // With `quiet`, the server's request log on stderr is discarded.
    ServerProcess(const std::string& program, const std::vector<std::string>& options, bool quiet = false) {
        int out[2];
        // Without a pipe nothing is started: the members keep their initial values, so the address
        // is empty and port() gives 0.
        if (pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (quiet) {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        std::vector<std::string> args{program};
        args.insert(args.end(), options.begin(), options.end());
        // These pointers refer into the strings of args, which must stay unchanged until the
        // spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // The call returns an error number directly, and the id is not reliable after a failure,
        // hence the reset.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's copy of the write end open, a child that exits early would cause no
        // end of file, and the wait would last its full time.
        close(out[1]);
        output_ = out[0];
        if (pid_ > 0) {
            base_url_ = read_first_line(std::chrono::seconds(5));
        }
    }

    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // SIGKILL cannot be caught or ignored, so the blocking waitpid returns and leaves no zombie.
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) {
            close(output_);
        }
    }

    const std::string& base_url() const { return base_url_; }

    // The last colon precedes the port, and stoi stops at the slash: "40123/" gives 40123.
    int port() const {
        const auto colon = base_url_.rfind(':');
        return colon == std::string::npos ? 0 : std::stoi(base_url_.substr(colon + 1));
    }

    void send_signal(int number) const { kill(pid_, number); }

    // The exit status after SIGTERM, or nothing when the server did not end in time.
    std::optional<int> terminate() {
        kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child is reaped and its id may be reused, so the destructor must not signal
                // it. After a timeout the id stays, and the destructor kills the child.
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    // The timeout applies to each byte, not to the whole line. Reading single bytes leaves
    // anything after the newline in the pipe. On a timeout or end of file the part read so far is
    // returned.
    std::string read_first_line(std::chrono::milliseconds timeout) {
        std::string line;
        pollfd waiting{output_, POLLIN, 0};
        while (poll(&waiting, 1, static_cast<int>(timeout.count())) > 0) {
            char c = 0;
            if (read(output_, &c, 1) != 1 || c == '\n') {
                break;
            }
            line += c;
        }
        return line;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::string base_url_;
};

}  // namespace tevlo::demo
