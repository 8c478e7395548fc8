/*
 * Works out where the program's data, logs, reports and bundled resources lie. Writable files hang
 * off one per-user folder and resources off the executable's folder; nothing is cached, so each
 * call asks the environment and the disk again.
 */
#include "core/paths.h"

#include "build_config.h"
#include "core/app_metadata.h"
#include "platform/known_folders.h"

namespace tevlo::core {

namespace fs = std::filesystem;

namespace {

fs::path created(fs::path dir) {
    fs::create_directories(dir);
    return dir;
}

bool is_inside(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    const fs::path root = fs::weakly_canonical(folder, error);
    // A folder that cannot be resolved counts as not containing the file, so the error ends in a
    // plain "no" and not in an exception.
    if (error) {
        return false;
    }
    // Compares whole path components, not characters: /src/build contains /src/build/app but not
    // /src/builder/app. The file is inside when the root's components are used up first.
    const auto [root_end, file_it] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return root_end == root.end();
}

}  // namespace

fs::path _resolve_app_data_dir() {
    const std::string local_app_data = platform::env_text("LOCALAPPDATA");
    if (!local_app_data.empty()) {
        return created(platform::path_from_utf8(local_app_data) / APP_DATA_VENDOR_DIRNAME / APP_DATA_DIRNAME);
    }
    return created(platform::home_dir() / APP_DATA_FALLBACK_DIRNAME);
}

fs::path log_dir() { return created(_resolve_app_data_dir() / LOG_DIRNAME); }

// Asking for the path creates the folder but not the log file itself.
fs::path log_file_path() { return log_dir() / LOG_FILENAME; }

fs::path _resolve_archive_path() { return _resolve_app_data_dir() / ARCHIVE_FILENAME; }

fs::path _resolve_report_dir() { return created(_resolve_app_data_dir() / REPORT_DIRNAME); }

fs::path _resolve_entry_times_path() {
    if (is_development_run()) {
        const fs::path development = development_entry_times_path();
        // Only the folder has to exist; the file may still be missing. Without the folder, a
        // development run uses the per-user file like an installation.
        if (fs::is_directory(development.parent_path())) {
            return development;
        }
    }
    return _resolve_app_data_dir() / KNOWN_ENTRY_TIMES_FILENAME;
}

fs::path _resource_root() {
    const fs::path program_dir = platform::executable_path().parent_path();
    const fs::path internal = program_dir / RESOURCE_DIRNAME;
    return fs::is_directory(internal) ? internal : program_dir;
}

fs::path _resource_path(std::string_view relative) { return _resource_root() / fs::path(relative); }

fs::path _resolve_schedule_dir() { return _resource_path(REQUEST_SCHEDULE_DIRNAME); }

bool is_development_run() {
    const fs::path program = platform::executable_path();
    return is_inside(program, TEVLO_BUILD_DIR) || is_inside(program, TEVLO_SOURCE_DIR);
}

fs::path development_entry_times_path() {
    return fs::path(TEVLO_SOURCE_DIR) / DEVELOPMENT_WEBSITE_DIRNAME / KNOWN_ENTRY_TIMES_FILENAME;
}

}  // namespace tevlo::core
