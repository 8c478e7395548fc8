#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::core {

struct CommandLineOptions {
    bool self_test = false;
    bool show_headlines = false;
    // --help and --version answer and end the program; the first of them, or
    // of a rejected argument, ends the reading.
    bool help = false;
    bool version = false;
    // The first argument that is not one of the flags above.
    std::optional<std::string> rejected;
};

CommandLineOptions parse_command_line(const std::vector<std::string>& arguments);
// The German usage text, naming the rejected argument where there is one.
std::string usage_text(std::string_view program, std::optional<std::string_view> rejected = std::nullopt);
// The program's name and version, as --version prints them.
std::string version_text();

}  // namespace tevlo::core
