#pragma once

// Dates and times: German date texts and ISO 8601 values read into one normal
// form, the JSON-LD reading that page parsers build on, and the texts the
// program writes for moments.

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tevlo::text {

// The normal form. `iso` is local time to the minute, YYYY-MM-DDTHH:MM; `text`
// is "%d.%m.%Y" or "%d.%m.%Y %H:%M Uhr". Both empty: nothing found. Only `iso`
// empty: no date could be read and `text` is the text as it stands.
struct DateTimePair {
    std::string iso;
    std::string text;

    bool operator==(const DateTimePair&) const = default;
};

struct GermanMonth {
    std::string_view key;
    int month;
};

// Keys are case-folded month words and abbreviations, without a full stop.
inline constexpr std::array<GermanMonth, 24> GERMAN_MONTHS{{
    {"januar", 1},    {"jan", 1},  {"februar", 2}, {"feb", 2},      {"maerz", 3},    {"märz", 3},
    {"mrz", 3},       {"april", 4}, {"apr", 4},    {"mai", 5},      {"juni", 6},     {"jun", 6},
    {"juli", 7},      {"jul", 7},  {"august", 8},  {"aug", 8},      {"september", 9}, {"sep", 9},
    {"oktober", 10},  {"okt", 10}, {"november", 11}, {"nov", 11},   {"dezember", 12}, {"dez", 12},
}};

// A time of day such as "10:15" or "9.05 Uhr" occurs in the text.
bool _text_contains_explicit_time(std::string_view text);

// (hour, minute) of the first "9.05 Uhr"-like time, else of the first "10:15",
// else (0, 0); clamped into 0..23 and 0..59.
std::pair<int, int> _parse_time_from_text(std::string_view text);

// A German date text such as "5. März 2024, 10:15 Uhr" or "05.03.2024".
DateTimePair parse_publication_datetime(std::string_view text);

// An ISO 8601 value; one with a UTC offset is converted to the computer's
// local time. The display text always shows the time of day.
DateTimePair _parse_iso_datetime_value(std::string_view value);

// The time of one item of the known entry times: its "published_iso" read
// without conversion (an offset stays behind the minutes as +HH:MM) and its
// "published_text", filled in when empty. Two empty texts when unusable.
DateTimePair _sanitize_known_time(const nlohmann::json& value);
DateTimePair _sanitize_known_time(const nlohmann::ordered_json& value);

// True when the time is exact to the minute: the display text shows a time,
// or the ISO value has a time of day other than midnight.
bool _has_explicit_datetime(std::string_view published_iso, std::string_view published_text = {});

// Every string stored under a member named `key`, at any depth, depth-first in
// document order. Document order needs ordered_json: nlohmann::json keeps
// members sorted by name. Works without recursion, so nesting depth is no
// limit.
std::vector<std::string> _iter_json_ld_values(const nlohmann::json& payload, std::string_view key);
std::vector<std::string> _iter_json_ld_values(const nlohmann::ordered_json& payload, std::string_view key);

// A stored ISO 8601 value as local time to the second (an offset is
// converted); nothing when it cannot be read.
std::optional<std::chrono::local_seconds> read_local_datetime(std::string_view value);
// "YYYY-MM-DDTHH:MM", "YYYY-MM-DDTHH:MM:SS", "%d.%m.%Y %H:%M Uhr", "%d.%m.%Y"
// and "%d.%m.%Y %H:%M" of a local moment.
std::string format_iso_minute(std::chrono::local_seconds moment);
std::string format_iso_second(std::chrono::local_seconds moment);
std::string format_display_datetime(std::chrono::local_seconds moment);
std::string format_display_date(std::chrono::local_seconds moment);
std::string format_display_minute(std::chrono::local_seconds moment);
// "05.06.2026 14:03:09"
std::string format_display_second(std::chrono::local_seconds moment);
// "20260605-140309", for file names.
std::string format_file_stamp(std::chrono::local_seconds moment);

}  // namespace tevlo::text
