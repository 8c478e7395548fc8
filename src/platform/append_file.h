#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace tevlo::platform {

// A file opened for appending that several processes may write at once, such as
// the log; like the program's other files it is the user's alone. Opening and
// writing throw std::system_error.
class AppendFile {
public:
    explicit AppendFile(const std::filesystem::path& path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    std::uintmax_t size() const;
    void append(std::string_view bytes);
    // False when the path now names another file, e.g. after another process
    // renamed this one away.
    bool still_at_path() const;

    // Holds off other processes' writers while one record is written.
    class Lock {
    public:
        explicit Lock(AppendFile& file);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        AppendFile& file_;
    };

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::filesystem::path path_;
};

}  // namespace tevlo::platform
