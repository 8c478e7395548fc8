#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tevlo::app {

// One line, items separated by ", " and keys by ": ", non-ASCII as it is.
std::string dump_compact(const nlohmann::ordered_json& value);
// Two-blank indentation, non-ASCII as it is.
std::string dump_indented(const nlohmann::ordered_json& value);

// Parses text that may be damaged; nullopt instead of an error.
std::optional<nlohmann::ordered_json> parse_json(std::string_view text);

}  // namespace tevlo::app
