#pragma once

#include <concepts>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

namespace tevlo::platform {
class AppendFile;
}

namespace tevlo::core {

enum class LogLevel { Debug, Info, Warning, Error };

// How a value appears in a log message: yes/no as True and False.
inline std::string to_log_text(bool value) { return value ? "True" : "False"; }
inline std::string to_log_text(std::string_view value) { return std::string(value); }
inline std::string to_log_text(const std::string& value) { return value; }
inline std::string to_log_text(const char* value) { return value ? value : ""; }
inline std::string to_log_text(const std::filesystem::path& value) { return value.string(); }
template <typename T>
    requires(std::integral<T> && !std::same_as<T, bool>)
std::string to_log_text(T value) {
    return std::to_string(value);
}

// Fills each "%s" of the format with the next value ("%%" is a percent sign).
std::string fill_log_format(std::string_view format, const std::string* values, size_t count);

template <typename... Args>
std::string format_log(std::string_view format, const Args&... args) {
    const std::string values[] = {to_log_text(args)..., std::string()};
    return fill_log_format(format, values, sizeof...(Args));
}

// The name under which the calling thread's records appear. Threads that were
// never named appear as "Thread-1", "Thread-2", ... in the order they first log.
void set_thread_name(const std::string& name);
std::string current_thread_name();

// A readable account of an exception for the lines after a record's message.
std::string describe_exception(const std::exception_ptr& error);
// The message of the exception being handled.
std::string current_error_text();

// The program's one log: UTF-8 lines "time | LEVEL | thread | message" in a
// file that starts with a byte-order mark and rotates at LOG_MAX_BYTES,
// keeping LOG_BACKUP_COUNT old files.
class Logger {
public:
    // Opens `main_file`; when that fails with a file-system error, the
    // per-process file "tevlo-news-watcher-{pid}.log" beside it, and when that
    // fails too every record is dropped.
    explicit Logger(std::filesystem::path main_file);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    template <typename... Args>
    void debug(std::string_view format, const Args&... args) {
        if (enabled(LogLevel::Debug)) write(LogLevel::Debug, format_log(format, args...));
    }
    template <typename... Args>
    void info(std::string_view format, const Args&... args) {
        write(LogLevel::Info, format_log(format, args...));
    }
    template <typename... Args>
    void warning(std::string_view format, const Args&... args) {
        write(LogLevel::Warning, format_log(format, args...));
    }
    template <typename... Args>
    void error(std::string_view format, const Args&... args) {
        write(LogLevel::Error, format_log(format, args...));
    }
    // An error record followed by the account of the exception being handled.
    template <typename... Args>
    void exception(std::string_view format, const Args&... args) {
        write(LogLevel::Error, format_log(format, args...), describe_exception(std::current_exception()));
    }

    bool enabled(LogLevel level) const { return level >= LogLevel::Info; }
    void write(LogLevel level, const std::string& message, const std::string& trace = {});
    // The file records go to; empty when records are dropped.
    std::filesystem::path active_file() const;

private:
    struct Output;
    // Moves the files one number up and starts a new main file; returns the
    // previous main file, still open.
    std::unique_ptr<platform::AppendFile> rotate();

    mutable std::mutex mutex_;
    std::unique_ptr<Output> output_;
};

// The program's logger, set up on the first call beside log_file_path().
Logger& get_logger();

}  // namespace tevlo::core
