#include "platform/autostart.h"

#include "platform/atomic_file.h"
#include "platform/known_folders.h"
#include "platform/linux/desktop_entry.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace tevlo::platform {

namespace {

namespace fs = std::filesystem;

// Relative values are invalid by the XDG rules and are ignored.
fs::path user_data_dir() {
    const std::string xdg = env_text("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') {
        return xdg;
    }
    return home_dir() / ".local" / "share";
}

std::vector<fs::path> system_data_dirs() {
    std::string list = env_text("XDG_DATA_DIRS");
    if (list.empty()) {
        list = "/usr/local/share:/usr/share";
    }
    std::vector<fs::path> dirs;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start && list[start] == '/') {
            dirs.emplace_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return dirs;
}

class LinuxAutostart final : public Autostart {
public:
    explicit LinuxAutostart(std::string entry_name) : entry_name_(std::move(entry_name)) {}

    std::string autostart_command() const override { return "\"" + executable_path().string() + "\""; }

    fs::path startup_entry_path() const override { return user_config_dir() / "autostart" / entry_name_; }

    // The first folder that holds the entry wins, as desktops look them up.
    fs::path installed_entry_path() const override {
        const fs::path own = user_data_dir() / "applications" / entry_name_;
        std::error_code error;
        if (fs::exists(own, error)) {
            return own;
        }
        for (const fs::path& dir : system_data_dirs()) {
            if (const fs::path entry = dir / "applications" / entry_name_; fs::exists(entry, error)) {
                return entry;
            }
        }
        return own;
    }

    // No desktop reads the Run value, so without an installed entry this one
    // starts the running program.
    std::optional<std::string> own_entry_text() const override {
        return own_desktop_entry(executable_path().string());
    }

    std::optional<std::string> startup_entry_command() const override {
        return desktop_entry_exec(startup_entry_path());
    }

private:
    std::string entry_name_;
};

[[noreturn]] void fail(const char* what, const fs::path& from, const fs::path& to, int error) {
    throw fs::filesystem_error(what, from, to, std::error_code(error, std::generic_category()));
}

}  // namespace

std::unique_ptr<Autostart> open_system_autostart(const EntryNames& names) {
    return std::make_unique<LinuxAutostart>(names.desktop_entry);
}

void copy_file_with_times(const fs::path& from, const fs::path& to) {
    // Taken before the copy reads the file, which may move its access time.
    struct stat source {};
    if (::stat(from.c_str(), &source) != 0) {
        fail("cannot read file times", from, to, errno);
    }
    // Written atomically like every other file of the program, so a crash never
    // leaves a torn entry for the next login.
    std::optional<std::string> bytes;
    try {
        bytes = read_whole_file(from);
        if (bytes) {
            write_file_atomically(to, *bytes, FileAccess::usual);
        }
    } catch (const std::system_error& error) {
        throw fs::filesystem_error("cannot copy file", from, to, error.code());
    }
    if (!bytes) {
        fail("cannot copy file", from, to, ENOENT);
    }
    const timespec times[2] = {source.st_atim, source.st_mtim};
    if (::utimensat(AT_FDCWD, to.c_str(), times, 0) != 0) {
        fail("cannot set file times", from, to, errno);
    }
}

}  // namespace tevlo::platform
