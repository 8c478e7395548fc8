#pragma once

#include <filesystem>
#include <string_view>

// Where the program keeps and finds its files on the user's machine. Operations
// that return a folder create it; they throw std::filesystem::filesystem_error
// when that fails.
namespace tevlo::core {

// %LOCALAPPDATA%\TevloSoftware\Tevlo News Watcher, or ~/.tevlo-news-watcher
// when LOCALAPPDATA is unset or empty.
std::filesystem::path _resolve_app_data_dir();
std::filesystem::path log_dir();
std::filesystem::path log_file_path();
std::filesystem::path _resolve_archive_path();
std::filesystem::path _resolve_report_dir();
std::filesystem::path _resolve_entry_times_path();

// Read-only files of the installation: "_internal" beside the executable when it
// exists, else the executable's own folder.
std::filesystem::path _resource_root();
std::filesystem::path _resource_path(std::string_view relative);
std::filesystem::path _resolve_schedule_dir();

// A development run is a program started from this source tree's build rather
// than from an installation.
bool is_development_run();
// The maker's working copy of the published entry-times file: "website" at the
// root of the source tree (the folder need not exist).
std::filesystem::path development_entry_times_path();

}  // namespace tevlo::core
