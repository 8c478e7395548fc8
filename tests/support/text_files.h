#pragma once

#include "platform/atomic_file.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace tevlo::testing {

// The whole file; empty while it does not exist yet.
inline std::string read_file(const std::filesystem::path& path) {
    return platform::read_whole_file(path).value_or("");
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace tevlo::testing
