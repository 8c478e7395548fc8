#pragma once

#include "core/app_logging.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace tevlo::testing {

namespace fs = std::filesystem;

// The records written to the test process's log since construction. The log
// lives in a home of its own that the test main sets up before any test runs.
class LogTail {
public:
    LogTail() : file_(app::get_logger().active_file()) {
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
