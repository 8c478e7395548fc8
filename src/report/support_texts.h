#pragma once

// The texts of the support windows: what the program knows of itself
// (diagnostics), checksums of its files, and its log as the user reads it.

#include "report/registry_snapshot.h"

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace tevlo::report {

struct DiagnosticsFacts {
    std::filesystem::path program_file;
    std::filesystem::path data_dir;
    std::filesystem::path log_file;
    std::filesystem::path archive_file;
    bool autostart_enabled = false;
    AutostartFacts autostart;
    std::string last_check_iso;
    std::string last_update_check_iso;
    std::string last_notice_version;
    // Keys of the switched-on topics.
    std::vector<std::string> active_topics;
    int stored_entries = 0;
    std::string registry_snapshot;
};

// One item per line, ending with a line feed.
std::string diagnostics_text(const DiagnosticsFacts& facts);

// The SHA-256 digest of the file as 64 upper-case hex digits, read in blocks
// of 1 MiB; "(Datei nicht vorhanden)" or "(nicht lesbar: ...)" instead. A stop
// requested on `stop` ends the reading early; the text is then of no use.
std::string sha256_text_for_path(const std::filesystem::path& path, const std::stop_token& stop = {});

// Checksums of the running program and of the release files below the
// resource folder, then the end of the local virus-scan log.
std::string security_report_text(const std::filesystem::path& program_file, const std::filesystem::path& resource_root,
                                 const std::stop_token& stop = {});

// The last 18 lines of the virus-scan log, or what stands in for them.
std::string scan_log_excerpt(const std::filesystem::path& file);

// The log file as the log window shows it: without its byte order mark, or
// what stands in for it.
std::string log_window_text(const std::filesystem::path& log_file);

}  // namespace tevlo::report
