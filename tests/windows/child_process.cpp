/*
 * Lets a test start its own program a second time as a helper process and talk to it byte by byte
 * over two pipes. In the child, run_child_role looks at the first argument and runs the matching
 * role instead of the tests. In the parent, ChildProcess creates the pipes, starts the child and
 * keeps one end of each. Closing the child's input is the signal to finish, so the pipe ends must
 * not be held open by the wrong process.
 */
#include "windows/child_process.h"

#include "core/app_logging.h"
#include "platform/atomic_file.h"
#include "platform/known_folders.h"
#include "platform/single_instance.h"
#include "platform/win/shell_text.h"
#include "platform/win/utf16.h"
#include "windows/windows_support.h"

#include <windows.h>
#include <shellapi.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <thread>

namespace tevlo::testing {

namespace {

std::vector<std::string> own_arguments() {
    int count = 0;
    // Split from the UTF-16 command line, so names outside the ANSI code page survive. Index 0 is
    // the program, 1 the role, and the role's own parameters start at 2.
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(platform::win::narrow(wide[i]));
    }
    // The array and its strings are one block, so a single call frees both.
    LocalFree(wide);
    return arguments;
}

char read_input_byte() {
    char byte = 0;
    DWORD got = 0;
    // End of input and a failed read both give '\0', so a zero byte sent by the parent counts as
    // the end.
    return ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got == 1 ? byte : '\0';
}

void write_output_byte(char byte) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &byte, 1, &written, nullptr);
}

int hold_guard(const std::vector<std::string>& arguments) {
    const platform::SingleInstanceGuard guard(arguments.at(2));
    // Sent only once the guard exists: a parent that has read 'g' knows that the name is held. The
    // guard lives until the loop below sees the input close.
    write_output_byte(guard.already_running() ? 'r' : 'g');
    while (read_input_byte() != '\0') {
    }
    return 0;
}

int write_log(const std::vector<std::string>& arguments) {
    core::Logger logger(platform::path_from_utf8(arguments.at(2)));
    const int count = std::stoi(arguments.at(3));
    // The parent decides when logging starts. The result is ignored, so closing the input starts
    // it as well. Count 3 and tag "a" then give a-0, a-1 and a-2.
    read_input_byte();
    for (int i = 0; i < count; ++i) {
        logger.info("%s-%s", arguments.at(4), i);
    }
    return 0;
}

int record_argv(const std::vector<std::string>& arguments) {
    const nlohmann::json record = {
        {"program", platform::path_to_utf8(test_program())}, {"argv", arguments}, {"pid", GetCurrentProcessId()}};
    // The path comes from the environment, which leaves the arguments free to be recorded exactly
    // as they arrived.
    platform::write_file_atomically(platform::path_from_utf8(platform::env_text(ARGV_RECORD_VARIABLE)), record.dump());
    return 0;
}

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + " failed: " + std::to_string(GetLastError()));
}

}  // namespace

std::optional<int> run_child_role() {
    const std::vector<std::string> arguments = own_arguments();
    if (arguments.size() < 2) {
        return std::nullopt;
    }
    if (arguments[1] == HOLD_GUARD_ROLE) {
        return hold_guard(arguments);
    }
    if (arguments[1] == WRITE_LOG_ROLE) {
        return write_log(arguments);
    }
    if (arguments[1] == RECORD_ARGV_ROLE) {
        return record_argv(arguments);
    }
    // Another first argument, such as a gtest flag, means an ordinary test run.
    return std::nullopt;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    // Makes all four pipe ends inheritable at first; the parent's two are taken back below. A
    // child that inherited the writing end of its own input would never see that input close.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_input = nullptr;
    HANDLE child_output = nullptr;
    if (!CreatePipe(&child_input, &input_, &inherited, 0) || !CreatePipe(&output_, &child_output, &inherited, 0)) {
        fail("CreatePipe");
    }
    // The child inherits only its own ends.
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input;
    startup.hStdOutput = child_output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // CreateProcessW may write into the command line, so it needs a buffer of its own. No program
    // name is passed separately, so the program is taken from the start of this line.
    std::wstring line = platform::win::widen(
        platform::win::command_line(platform::path_to_utf8(test_program()), arguments));
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                        &process);
    // The parent must give up its copies of the child's ends. With `child_output` still open here,
    // the pipe would not break when the child exits, and read_byte would wait out its whole limit.
    CloseHandle(child_input);
    CloseHandle(child_output);
    if (!started) {
        fail("CreateProcessW");
    }
    CloseHandle(process.hThread);
    process_ = process.hProcess;
}

ChildProcess::~ChildProcess() {
    // Has to come before the wait, because a child holding a guard ends only when its input
    // closes.
    close_input();
    if (process_ != nullptr) {
        wait(std::chrono::seconds(10));
        CloseHandle(process_);
    }
    if (output_ != nullptr) {
        CloseHandle(output_);
    }
}

char ChildProcess::read_byte(std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    // Anonymous pipes cannot time out a read, so wait until a byte is there.
    for (;;) {
        DWORD available = 0;
        // Fails once the child has closed its end and the pipe is empty; bytes written before that
        // can still be read.
        if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr)) {
            return '\0';
        }
        if (available > 0) {
            break;
        }
        if (std::chrono::steady_clock::now() > give_up) {
            return '\0';
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    char byte = 0;
    DWORD got = 0;
    return ReadFile(output_, &byte, 1, &got, nullptr) && got == 1 ? byte : '\0';
}

void ChildProcess::write_byte(char byte) {
    DWORD written = 0;
    if (!WriteFile(input_, &byte, 1, &written, nullptr) || written != 1) {
        fail("WriteFile");
    }
}

void ChildProcess::close_input() {
    if (input_ != nullptr) {
        CloseHandle(input_);
        // Makes a second call harmless, such as the destructor's after a test has closed the input
        // itself.
        input_ = nullptr;
    }
}

std::optional<unsigned long> ChildProcess::wait(std::chrono::seconds limit) {
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    if (WaitForSingleObject(process_, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) {
        // Ending a process is not immediate, so the second wait gives it up to ten seconds to be
        // gone. The handle stays open, so waiting again, as the destructor does, is allowed.
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 10000);
        return std::nullopt;
    }
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    return status;
}

}  // namespace tevlo::testing
