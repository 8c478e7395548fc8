#pragma once

#include <filesystem>
#include <string>

namespace tevlo::testing {

// The name a log file gets when it is rotated `number` places away.
inline std::filesystem::path rotated_log(const std::filesystem::path& file, int number) {
    std::filesystem::path name = file;
    return name += "." + std::to_string(number);
}

}  // namespace tevlo::testing
