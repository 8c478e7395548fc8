#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tevlo::testing {

// The roles in which a test starts this test program again; the first
// argument names the role.
// Holds a SingleInstanceGuard of the given name, writes 'r' when another
// process already held it and 'g' when not, and ends when its input closes.
inline constexpr const char* HOLD_GUARD_ROLE = "--child-hold-guard";
// <file> <count> <tag>: once a byte arrives on its input, logs <count>
// records "<tag>-<n>" into <file> through a Logger of its own.
inline constexpr const char* WRITE_LOG_ROLE = "--child-write-log";
// Writes its own file name, its arguments and its process id, as JSON, to the
// file that ARGV_RECORD_VARIABLE names.
inline constexpr const char* RECORD_ARGV_ROLE = "--child-record-argv";
inline constexpr const char* ARGV_RECORD_VARIABLE = "TEVLO_ARGV_RECORD";

// The exit status of the role this process was started in; nullopt when it
// was started to run the tests.
std::optional<int> run_child_role();

// This test program started again in a role, with pipes to its input and
// output. When the object goes its input closes, and a child that has not
// ended ten seconds later is ended.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next byte of its output; '\0' when the output ended or nothing came
    // within `limit`.
    char read_byte(std::chrono::seconds limit = std::chrono::seconds(30));
    void write_byte(char byte);
    void close_input();
    // Its exit status; nullopt when it had not ended within `limit`, and then
    // it is ended.
    std::optional<unsigned long> wait(std::chrono::seconds limit = std::chrono::seconds(60));

private:
    void* process_ = nullptr;
    void* input_ = nullptr;
    void* output_ = nullptr;
};

}  // namespace tevlo::testing
