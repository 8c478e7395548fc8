#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::app {

struct CommandLineOptions {
    bool self_test = false;
    bool show_headlines = false;
    // The first argument that is not one of the flags above.
    std::optional<std::string> rejected;
};

CommandLineOptions parse_command_line(const std::vector<std::string>& arguments);
// The German usage text for a rejected argument.
std::string usage_text(std::string_view program, std::string_view rejected);

}  // namespace tevlo::app
