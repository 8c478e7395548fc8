/*
 * Writes JSON in a compact or an indented layout and parses text under a nesting limit. The
 * compact layout is built by recursion, because the library's own one-line dump puts no blanks
 * after commas and colons.
 */
#include "core/json_text.h"

namespace tevlo::core {

namespace {

using nlohmann::ordered_json;

// Invalid UTF-8 is written as U+FFFD rather than failing the whole file.
constexpr auto on_bad_utf8 = ordered_json::error_handler_t::replace;

void append_compact(const ordered_json& value, std::string& out) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ", ";
            first = false;
            // Dumping the key as a JSON string of its own adds the quotes and escapes, so a key
            // holding a quote or line feed stays valid.
            out += ordered_json(key).dump(-1, ' ', false, on_bad_utf8);
            out += ": ";
            append_compact(item, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            append_compact(item, out);
        }
        out += ']';
    } else {
        out += value.dump(-1, ' ', false, on_bad_utf8);
    }
}

}  // namespace

std::string dump_compact(const ordered_json& value) {
    std::string out;
    append_compact(value, out);
    return out;
}

std::string dump_indented(const ordered_json& value) { return value.dump(2, ' ', false, on_bad_utf8); }

std::optional<ordered_json> parse_json_bounded(std::string_view text, std::size_t max_depth) {
    using Json = ordered_json;
    bool too_deep = false;
    // `depth` counts the containers around the one that starts.
    const Json::parser_callback_t bound = [&too_deep, max_depth](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // With max_depth 1, [1] passes because its array starts at depth 0, while [[1]] fails when
        // the inner one starts at depth 1.
        if (opens && static_cast<std::size_t>(depth) >= max_depth) {
            too_deep = true;
        }
        return !too_deep;
    };
    Json value = Json::parse(text, bound, false);
    // A root refused by the callback comes back as null, not as discarded, so only the flag tells
    // excess depth from valid JSON.
    if (too_deep || value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace tevlo::core
