/*
 * Gives each object a folder of its own, named from the process id and a counter, and deletes it
 * with all its content in the destructor.
 */
#pragma once

#include "platform/known_folders.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace tevlo::testing {

// A fresh, empty folder in the system's temp folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tevlo-test-" + std::to_string(platform::process_id()) + "-" + std::to_string(counter++));
        // A folder left by an earlier process with the same id would otherwise bring its old files
        // along.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tevlo::testing
