/*
 * Starts a program with posix_spawnp, found through PATH, with both of its output streams tied to
 * one pipe, and blocks until it has ended. run_program reads the pipe to its end, then collects
 * the exit status, and returns both in a ProgramResult. A program that cannot be started is
 * reported in the result with status -1, while a failing pipe throws.
 */
#pragma once

// Runs a tool of the machine (python3, unzip, ...) on what a test wrote and
// hands back what it printed.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace tevlo::testing {

struct ProgramResult {
    int status = -1;
    // Standard output and standard error together.
    std::string output;
};

inline ProgramResult run_program(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this the parent's own write end would keep the pipe open and the read loop below
    // would never see its end.
    close(out[1]);
    ProgramResult result;
    if (spawned != 0) {
        close(out[0]);
        result.output = "cannot start " + arguments.front();
        return result;
    }
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by a signal gives 128 plus the signal's number, as in a shell: signal 9
    // gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace tevlo::testing
