#pragma once

#include "core/app_logging.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace tevlo::testing {

namespace fs = std::filesystem;

// The last record of a log's text without its time stamp, e.g.
// " | INFO | MainThread | App beendet".
inline std::string last_record(std::string_view log_text) {
    constexpr std::size_t time_stamp_length = 19;  // "2026-12-18 04:35:47"
    if (log_text.ends_with('\n')) {
        log_text.remove_suffix(1);
    }
    const std::size_t newline = log_text.rfind('\n');
    const std::string_view line = newline == std::string_view::npos ? log_text : log_text.substr(newline + 1);
    return std::string(line.substr(std::min(line.size(), time_stamp_length)));
}

// The records written to the test process's log since construction. The log
// lives in a home of its own that the test main sets up before any test runs.
class LogTail {
public:
    LogTail() : file_(core::get_logger().active_file()) {
        std::error_code missing;
        const auto size = fs::file_size(file_, missing);
        start_ = missing ? 0 : size;
    }
    // A record of this level whose message is exactly `message`.
    bool logged(std::string_view level, std::string_view message) const {
        std::istringstream lines(text());
        const std::string level_part = " | " + std::string(level) + " | ";
        const std::string ending = " | " + std::string(message);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(level_part) != std::string::npos && line.ends_with(ending)) {
                return true;
            }
        }
        return false;
    }
    std::string last_record() const { return testing::last_record(text()); }
    std::string text() const {
        std::ifstream in(file_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(start_));
        std::stringstream rest;
        rest << in.rdbuf();
        return rest.str();
    }

private:
    fs::path file_;
    std::uintmax_t start_ = 0;
};

}  // namespace tevlo::testing
