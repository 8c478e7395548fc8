#include "core/json_text.h"

namespace tevlo::app {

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

std::optional<ordered_json> parse_json(std::string_view text) {
    ordered_json parsed = ordered_json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

}  // namespace tevlo::app
