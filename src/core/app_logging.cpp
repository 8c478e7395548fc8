#include "core/app_logging.h"

#include "core/app_metadata.h"
#include "core/paths.h"
#include "platform/append_file.h"
#include "platform/known_folders.h"
#include "platform/local_time.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define TEVLO_HAS_CXXABI 1
#endif

#include <atomic>
#include <ctime>
#include <optional>
#include <system_error>

namespace tevlo::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

thread_local std::string thread_name;
std::atomic<int> unnamed_threads{0};

std::string_view level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARNING";
        case LogLevel::Error: return "ERROR";
    }
    return "INFO";
}

std::string local_time_text() {
    const std::tm parts = platform::local_calendar(std::time(nullptr));
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Type names as a reader would write them; some compilers give them so already.
std::string demangled(const char* name) {
#ifdef TEVLO_HAS_CXXABI
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
#else
    return name;
#endif
}

// Built on the native path: going through a narrow string would pass the
// folder's name through the ANSI code page on Windows.
fs::path suffixed(const fs::path& file, std::string_view suffix) {
    fs::path name = file;
    name += std::string(suffix);
    return name;
}

fs::path rotated_name(const fs::path& file, int number) { return suffixed(file, "." + std::to_string(number)); }

}  // namespace

std::string fill_log_format(std::string_view format, const std::string* values, size_t count) {
    std::string out;
    out.reserve(format.size() + 32);
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's' && next < count) {
                out += values[next++];
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

void set_thread_name(const std::string& name) { thread_name = name; }

std::string current_thread_name() {
    if (thread_name.empty()) {
        thread_name = "Thread-" + std::to_string(++unnamed_threads);
    }
    return thread_name;
}

std::string describe_exception(const std::exception_ptr& error) {
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return "Ausnahme " + demangled(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        return "Ausnahme unbekannter Art";
    }
}

std::string current_error_text() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unbekannter Fehler";
    }
}

struct Logger::Output {
    fs::path path;
    std::unique_ptr<platform::AppendFile> file;

    explicit Output(fs::path file_path) : path(std::move(file_path)) { reopen(); }

    void reopen() {
        file = std::make_unique<platform::AppendFile>(path);
        platform::AppendFile::Lock lock(*file);
        if (file->size() == 0) {
            file->append(BYTE_ORDER_MARK);
        }
    }
};

Logger::Logger(fs::path main_file) {
    std::string fallback_warning;
    try {
        output_ = std::make_unique<Output>(main_file);
    } catch (const std::system_error& primary_error) {
        const fs::path fallback = main_file.parent_path() /
                                  ("tevlo-news-watcher-" + std::to_string(platform::process_id()) + ".log");
        try {
            output_ = std::make_unique<Output>(fallback);
            fallback_warning = format_log(
                "Primaere Logdatei ist gesperrt; Ersatz-Logdatei aktiv | primaer=%s | ersatz=%s | fehler=%s",
                main_file, fallback, primary_error.what());
        } catch (const std::system_error&) {
            output_.reset();
        }
    }
    if (!fallback_warning.empty()) {
        write(LogLevel::Warning, fallback_warning);
    }
}

Logger::~Logger() = default;

fs::path Logger::active_file() const {
    std::lock_guard lock(mutex_);
    return output_ ? output_->path : fs::path();
}

std::unique_ptr<platform::AppendFile> Logger::rotate() {
    // The full file is moved aside first: when another program holds it open
    // without letting it be renamed, nothing else moves and the records go on
    // into the full file until the rename succeeds.
    const fs::path moving = suffixed(output_->path, ".rotating");
    std::error_code failed;
    fs::rename(output_->path, moving, failed);
    if (failed) {
        return nullptr;
    }
    std::error_code ignored;
    fs::remove(rotated_name(output_->path, LOG_BACKUP_COUNT), ignored);
    for (int number = LOG_BACKUP_COUNT - 1; number >= 1; --number) {
        const fs::path older = rotated_name(output_->path, number);
        if (fs::exists(older, ignored)) {
            fs::rename(older, rotated_name(output_->path, number + 1), ignored);
        }
    }
    fs::rename(moving, rotated_name(output_->path, 1), ignored);
    std::unique_ptr<platform::AppendFile> previous = std::move(output_->file);
    output_->reopen();
    return previous;
}

void Logger::write(LogLevel level, const std::string& message, const std::string& trace) {
    if (!enabled(level)) {
        return;
    }
    std::string line = local_time_text();
    line.append(" | ").append(level_name(level)).append(" | ").append(current_thread_name());
    line.append(" | ").append(message).append("\n");
    if (!trace.empty()) {
        line.append(trace).append("\n");
    }

    std::lock_guard lock(mutex_);
    if (!output_) {
        return;
    }
    // A broken log must never take the program down with it.
    try {
        // The old file stays open and locked until the rotation is complete, so
        // a second process never rotates the same file again.
        std::unique_ptr<platform::AppendFile> rotated_away;
        std::optional<platform::AppendFile::Lock> file_lock;
        while (!file_lock) {
            if (!output_->file->still_at_path()) {
                output_->reopen();  // another process rotated the file
            }
            file_lock.emplace(*output_->file);
            // Another process may have rotated while this one waited for the lock.
            if (!output_->file->still_at_path()) {
                file_lock.reset();
            }
        }
        const std::uintmax_t size = output_->file->size();
        if (size > BYTE_ORDER_MARK.size() && size + line.size() >= LOG_MAX_BYTES) {
            rotated_away = rotate();
        }
        output_->file->append(line);
    } catch (const std::exception&) {
        output_.reset();
    }
}

Logger& get_logger() {
    // Never destroyed: detached speech threads may still log while the process ends.
    static Logger* const logger = new Logger(log_file_path());
    return *logger;
}

}  // namespace tevlo::core
