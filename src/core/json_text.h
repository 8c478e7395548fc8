#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tevlo::core {

// One line, items separated by ", " and keys by ": ", non-ASCII as it is.
std::string dump_compact(const nlohmann::ordered_json& value);
// Two-blank indentation, non-ASCII as it is.
std::string dump_indented(const nlohmann::ordered_json& value);

// Parses JSON text keeping the member order; nullopt for invalid JSON and for
// arrays and objects nested deeper than `max_depth`. Parsing and destroying
// are safe at any depth, but copying, comparing and dumping a value recurse,
// so foreign JSON is bounded here.
std::optional<nlohmann::ordered_json> parse_json_bounded(std::string_view text, std::size_t max_depth = 512);

}  // namespace tevlo::core
