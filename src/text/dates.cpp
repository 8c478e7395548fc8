/*
 * Reads dates and times from German prose and from ISO 8601 values, and writes them in ISO and
 * German display forms. Prose goes through the search patterns to date_in_text, ISO values through
 * read_iso; both end in a LocalTime, from which the writing functions build their text. An offset
 * is converted to the machine's local time only on the way through read_local_datetime; elsewhere
 * the clock time stays as written. Input that gives no valid date shows as an empty optional or an
 * empty iso text.
 */
#include "text/dates.h"

#include "text/text.h"
#include "platform/local_time.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace tevlo::text {
namespace {

namespace chrono = std::chrono;

// Offsets are converted through time_t; the years 1 to 9999 must fit.
static_assert(sizeof(std::time_t) >= 8);

// The word boundaries keep longer digit runs out: "110:15" does not match, while "10:15:30" does
// through its first two parts.
const Regex& time_with_colon() {
    static const Regex& pattern = static_regex(R"(\b\d{1,2}:\d{2}\b)");
    return pattern;
}

// The colon too: "10:15Uhr" has no word boundary after the minutes, and the
// time read from the text takes it.
const Regex& time_with_uhr() {
    static const Regex& pattern = static_regex(R"(\b\d{1,2}[:.]\d{2}\s*Uhr\b)", Regex::CaseInsensitive);
    return pattern;
}

// The same pattern as time_with_uhr with groups for hour and minute. The two must stay in step, or
// a text could count as having a time that is then read as 0:00.
const Regex& capturing_time_with_uhr() {
    static const Regex& pattern = static_regex(R"(\b(\d{1,2})[:.](\d{2})\s*Uhr\b)", Regex::CaseInsensitive);
    return pattern;
}

const Regex& capturing_time_with_colon() {
    static const Regex& pattern = static_regex(R"(\b(\d{1,2}):(\d{2})\b)");
    return pattern;
}

// Day, month and four-digit year. The dots before the year may be missing or repeated, but blanks
// between the parts are not accepted.
const Regex& numeric_date() {
    static const Regex& pattern = static_regex(R"(\b(\d{1,2})\.(\d{1,2})\.*(\d{4})\b)");
    return pattern;
}

// The word may be any run of letters; german_month decides whether it names a month. At least one
// blank must part it from the year, so a shortened name with a dot does not match.
const Regex& month_name_date() {
    static const Regex& pattern = static_regex(R"(\b(\d{1,2})\.\s*([A-Za-zÄÖÜäöüß]+)\s+(\d{4})\b)");
    return pattern;
}

// Basic and extended forms may not be mixed within the date or within the
// time; the back references make the separators agree.
const Regex& iso_value() {
    // Accepts, for example, "2024-03-05T10:15+01:00", "20240305" and "2024-W10-2". A time needs at
    // least its hour, an offset needs a time before it, and a fraction of a second is matched but
    // has no group, so it is dropped.
    static const Regex& pattern = static_regex(
        "(?<year>[0-9]{4})"
        "(?:(?<dsep>-?)(?<month>[0-9]{2})\\k<dsep>(?<day>[0-9]{2})"
        "|(?<wsep>-?)W(?<week>[0-9]{2})(?:\\k<wsep>(?<weekday>[0-9]))?)"
        "(?:[T ](?<hour>[0-9]{2})"
        "(?:(?<tsep>:?)(?<minute>[0-9]{2})(?:\\k<tsep>(?<second>[0-9]{2})(?:[.,][0-9]+)?)?)?"
        "(?<offset>Z|(?<sign>[+-])(?<ohour>[0-9]{2})(?::?(?<ominute>[0-9]{2}))?)?)?");
    return pattern;
}

// \d also matches the digits of other scripts, which count by their value.
// Gives -1 for anything but one to four digits, which no caller accepts.
int number_of(std::string_view digits) {
    int value = 0;
    int count = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(digits.data());
    const auto length = static_cast<int64_t>(digits.size());
    for (int64_t index = 0; index < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, index, length, c);
        const int32_t digit = c < 0 ? -1 : u_charDigitValue(c);
        // The limit counts digits, leading zeros included: "0012" gives 12, "00012" gives -1. It
        // also keeps the value far from overflowing.
        if (digit < 0 || ++count > 4) {
            return -1;
        }
        value = value * 10 + digit;
    }
    return count == 0 ? -1 : value;
}

// Calendar fields without a zone. In an IsoValue they are the clock time as written, before any
// offset is applied.
struct LocalTime {
    chrono::year_month_day date;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct IsoValue {
    LocalTime time;
    // Empty if no offset was written, which is not the same as 0: "Z" gives 0 and means UTC, while
    // an empty one leaves the zone open.
    std::optional<int> offset_minutes;
};

// Year 0 and years beyond four digits cannot be written in the normal form.
std::optional<chrono::year_month_day> make_date(int year, int month, int day) {
    // The ranges are checked before the casts, because the -1 that number_of gives for bad digits
    // would turn into a huge unsigned number. Days a month does not have, such as 29.02.2023, are
    // left to ok().
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    const chrono::year_month_day date{chrono::year{year}, chrono::month{static_cast<unsigned>(month)},
                                      chrono::day{static_cast<unsigned>(day)}};
    return date.ok() ? std::optional(date) : std::nullopt;
}

// Week 1 is the week with the year's first Thursday, i.e. the one holding 4 January.
chrono::sys_days week_one_monday(int year) {
    const chrono::sys_days january_4{chrono::year{year} / chrono::January / 4};
    // iso_encoding counts Monday as 1 and Sunday as 7. In 2024, 4 January is a Thursday (4), so
    // going back three days gives Monday, 1 January.
    return january_4 - chrono::days{static_cast<int>(chrono::weekday{january_4}.iso_encoding()) - 1};
}

std::optional<chrono::year_month_day> make_week_date(int year, int week, int weekday) {
    if (year < 1 || year > 9999 || week < 1 || week > 53 || weekday < 1 || weekday > 7) {
        return std::nullopt;
    }
    const chrono::sys_days monday = week_one_monday(year) + chrono::days{(week - 1) * 7};
    // Week 53 exists only in some years. For 2024 it would start on 30 December 2024, which is
    // already the Monday of week 1 of 2025, so it is rejected; in 2020 it starts on 28 December
    // and is kept.
    if (monday >= week_one_monday(year + 1)) {
        return std::nullopt;
    }
    const chrono::year_month_day date{monday + chrono::days{weekday - 1}};
    // Checked again because a week may reach into the next year: 9999-W52-6 would be 1 January
    // 10000.
    return make_date(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                     static_cast<int>(static_cast<unsigned>(date.day())));
}

std::optional<IsoValue> read_iso(std::string_view value) {
    // The whole value has to match, so blanks around it make it invalid; a caller that wants to
    // allow them must trim first.
    const std::optional<RegexMatch> match = iso_value().full_match(value);
    if (!match) {
        return std::nullopt;
    }
    const auto field = [&](std::string_view name, int missing) {
        return match->matched(name) ? number_of(match->group(name)) : missing;
    };
    const int year = number_of(match->group("year"));
    const std::optional<chrono::year_month_day> date =
        match->matched("month") ? make_date(year, field("month", 0), field("day", 0))
                                : make_week_date(year, field("week", 0), field("weekday", 1));
    const int hour = field("hour", 0);
    const int minute = field("minute", 0);
    const int second = field("second", 0);
    // A leap second written as 60 is rejected, and so is the hour 24.
    if (!date || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    IsoValue result{.time = {*date, hour, minute, second}, .offset_minutes = std::nullopt};
    // The sign is a group of its own because it applies to hours and minutes together: "-05:30"
    // gives -330. An offset without a sign can only be "Z".
    if (match->matched("sign")) {
        const int offset_hour = field("ohour", 0);
        const int offset_minute = field("ominute", 0);
        if (offset_hour > 23 || offset_minute > 59) {
            return std::nullopt;
        }
        const int size = offset_hour * 60 + offset_minute;
        result.offset_minutes = match->group("sign") == "-" ? -size : size;
    } else if (match->matched("offset")) {
        result.offset_minutes = 0;
    }
    return result;
}

// A moment that falls outside the years 1 to 9999 in local time, or that the
// C library cannot convert (it then leaves the fields zero, an invalid date),
// gives nothing.
std::optional<LocalTime> to_local_time(const IsoValue& value) {
    const LocalTime& time = value.time;
    const std::int64_t days = chrono::sys_days{time.date}.time_since_epoch().count();
    // Subtracting the offset leads to UTC: 10:15 at +01:00 is 09:15 UTC. A missing offset would
    // count as UTC here, so read_local_datetime calls this only when there is one.
    const std::int64_t seconds = days * 86400 + time.hour * 3600 + time.minute * 60 + time.second -
                                 std::int64_t{value.offset_minutes.value_or(0)} * 60;
    const std::tm parts = platform::local_calendar(static_cast<std::time_t>(seconds));
    const std::optional<chrono::year_month_day> date =
        make_date(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    if (!date) {
        return std::nullopt;
    }
    return LocalTime{*date, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

// Pads with zeros up to the width but never shortens: 7 in width 2 gives "07", while 2024 would
// stay whole.
void append_number(std::string& out, int value, std::size_t width) {
    const std::string digits = std::to_string(value);
    if (digits.size() < width) {
        out.append(width - digits.size(), '0');
    }
    out += digits;
}

int year_of(const LocalTime& time) {
    return static_cast<int>(time.date.year());
}

int month_of(const LocalTime& time) {
    return static_cast<int>(static_cast<unsigned>(time.date.month()));
}

int day_of(const LocalTime& time) {
    return static_cast<int>(static_cast<unsigned>(time.date.day()));
}

// Goes down to the minute; seconds are dropped, not rounded.
std::string iso_text(const LocalTime& time) {
    std::string text;
    append_number(text, year_of(time), 4);
    text += '-';
    append_number(text, month_of(time), 2);
    text += '-';
    append_number(text, day_of(time), 2);
    text += 'T';
    append_number(text, time.hour, 2);
    text += ':';
    append_number(text, time.minute, 2);
    return text;
}

std::string display_date(const LocalTime& time) {
    std::string text;
    append_number(text, day_of(time), 2);
    text += '.';
    append_number(text, month_of(time), 2);
    text += '.';
    append_number(text, year_of(time), 4);
    return text;
}

std::string display_minute(const LocalTime& time) {
    std::string text = display_date(time);
    text += ' ';
    append_number(text, time.hour, 2);
    text += ':';
    append_number(text, time.minute, 2);
    return text;
}

std::string display_date_and_time(const LocalTime& time) { return display_minute(time) + " Uhr"; }

std::string offset_text(int offset_minutes) {
    // The sign is taken from the whole offset, since the hours alone can lose it: -30 minutes
    // gives 0 hours, yet must read "-00:30".
    std::string text(1, offset_minutes < 0 ? '-' : '+');
    const int size = std::abs(offset_minutes);
    append_number(text, size / 60, 2);
    text += ':';
    append_number(text, size % 60, 2);
    return text;
}

std::string replace_every(std::string text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again. `from` must not be empty, since an empty text is found everywhere and the
    // loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::optional<int> german_month(std::string_view word) {
    const std::string folded = case_fold(word);
    // Both spellings are tried: "März" is looked up as "maerz" first, then as "märz".
    for (const std::string& candidate : {replace_every(folded, "ä", "ae"), folded}) {
        const auto found = std::ranges::find(GERMAN_MONTHS, candidate, &GermanMonth::key);
        if (found != GERMAN_MONTHS.end()) {
            return found->month;
        }
    }
    return std::nullopt;
}

// The time of day comes from the whole text, not from near the date.
DateTimePair date_in_text(const std::string& text, int day, int month, int year, bool explicit_time) {
    const std::optional<chrono::year_month_day> date = make_date(year, month, day);
    if (!date) {
        // A date that does not exist keeps the text readable and leaves iso empty, which tells the
        // caller that no date was found.
        return {.iso = {}, .text = text};
    }
    const auto [hour, minute] = _parse_time_from_text(text);
    const LocalTime time{*date, hour, minute, 0};
    // Without a time in the text, iso still ends in T00:00, but the display text shows the date
    // alone. For "3.12.2024, 9.05 Uhr" the result is 2024-12-03T09:05 and "03.12.2024 09:05 Uhr".
    return {.iso = iso_text(time), .text = explicit_time ? display_date_and_time(time) : display_date(time)};
}


// Brings a stored pair into the normal form. Without a valid published_iso both parts come back
// empty, even if there is a text. The offset is kept and not converted: "2024-03-05T10:15:30+0100"
// becomes "2024-03-05T10:15+01:00".
template <class Json>
DateTimePair sanitize_known_time(const Json& value) {
    if (!value.is_object()) {
        return {};
    }
    const std::string iso = _text_member(value, "published_iso");
    std::string text = _text_member(value, "published_text");
    const std::optional<IsoValue> parsed = iso.empty() ? std::nullopt : read_iso(iso);
    if (!parsed) {
        return {};
    }
    const LocalTime& time = parsed->time;
    if (text.empty()) {
        // Midnight counts as "no time given", because iso_text writes T00:00 for a bare date as
        // well. _has_explicit_datetime follows the same rule.
        const bool has_time = time.hour != 0 || time.minute != 0 || time.second != 0;
        text = has_time ? display_date_and_time(time) : display_date(time);
    }
    std::string normal = iso_text(time);
    if (parsed->offset_minutes) {
        normal += offset_text(*parsed->offset_minutes);
    }
    return {.iso = std::move(normal), .text = std::move(text)};
}

// An explicit stack instead of recursion: JSON from a page may nest deeply.
template <class Json>
std::vector<std::string> json_ld_values(const Json& payload, std::string_view key) {
    struct Pending {
        // Points into the payload, which must stay alive and unchanged while the walk runs.
        const Json* value;
        bool collect;
    };
    std::vector<std::string> values;
    std::vector<Pending> pending{{&payload, false}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const Json& value = *next.value;
        if (next.collect) {
            values.push_back(value.template get<std::string>());
        } else if (value.is_object()) {
            // Pushed last to first, so that they come off in document order.
            for (auto member = value.rbegin(); member != value.rend(); ++member) {
                // Only a string under the key is collected. An object or array under it is walked
                // like any other, so {"a":{"a":"x"}} searched for "a" gives "x".
                pending.push_back({&member.value(), member.key() == key && member.value().is_string()});
            }
        } else if (value.is_array()) {
            for (auto element = value.rbegin(); element != value.rend(); ++element) {
                pending.push_back({&*element, false});
            }
        }
    }
    return values;
}

}  // namespace

bool _text_contains_explicit_time(std::string_view text) {
    return time_with_colon().contains(text) || time_with_uhr().contains(text);
}

std::pair<int, int> _parse_time_from_text(std::string_view text) {
    // A time with "Uhr" wins wherever it stands: "10:15 bis 9.30 Uhr" gives 9:30. A time with a
    // dot counts only with "Uhr", since otherwise it could be part of a date.
    std::optional<RegexMatch> match = capturing_time_with_uhr().search(text);
    if (!match) {
        match = capturing_time_with_colon().search(text);
    }
    if (!match) {
        return {0, 0};
    }
    // Values out of range are pulled to the nearest limit and not rejected: 25:70 becomes 23:59.
    return {std::clamp(number_of(match->group(1)), 0, 23), std::clamp(number_of(match->group(2)), 0, 59)};
}

DateTimePair parse_publication_datetime(std::string_view text) {
    const std::string collapsed = collapse_whitespace(text);
    if (collapsed.empty()) {
        return {};
    }
    const bool explicit_time = _text_contains_explicit_time(collapsed);
    // The numeric form is tried first and its first match decides. If that names an impossible
    // day, such as 31.02.2024, the month-name form is not tried any more.
    if (const std::optional<RegexMatch> match = numeric_date().search(collapsed)) {
        return date_in_text(collapsed, number_of(match->group(1)), number_of(match->group(2)),
                            number_of(match->group(3)), explicit_time);
    }
    if (const std::optional<RegexMatch> match = month_name_date().search(collapsed)) {
        // A word that is no month falls through to the plain text result.
        if (const std::optional<int> month = german_month(match->group(2))) {
            return date_in_text(collapsed, number_of(match->group(1)), *month, number_of(match->group(3)),
                                explicit_time);
        }
    }
    return {.iso = {}, .text = collapsed};
}

DateTimePair _parse_iso_datetime_value(std::string_view value) {
    const std::optional<chrono::local_seconds> moment = read_local_datetime(value);
    if (!moment) {
        return {};
    }
    return {.iso = format_iso_minute(*moment), .text = format_display_datetime(*moment)};
}

namespace {

LocalTime local_time_of(chrono::local_seconds moment) {
    // Rounds down, also before 1970, so the time of day is never negative: one second before the
    // epoch is 31 December 1969, 23:59:59.
    const chrono::local_days day = chrono::floor<chrono::days>(moment);
    const chrono::hh_mm_ss<chrono::seconds> time{moment - day};
    return {chrono::year_month_day{day}, static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count())};
}

}  // namespace

std::optional<chrono::local_seconds> read_local_datetime(std::string_view value) {
    const std::string trimmed = trim(value);
    const std::optional<IsoValue> parsed = trimmed.empty() ? std::nullopt : read_iso(replace_every(trimmed, "Z", "+00:00"));
    if (!parsed) {
        return std::nullopt;
    }
    // A value with an offset is converted to the machine's zone; one without is taken as local
    // time already. On a machine one hour ahead of UTC, "2024-03-05T10:15Z" gives 11:15, while
    // "2024-03-05T10:15" stays 10:15.
    const std::optional<LocalTime> time = parsed->offset_minutes ? to_local_time(*parsed) : parsed->time;
    if (!time) {
        return std::nullopt;
    }
    return chrono::local_days{time->date} + chrono::hours{time->hour} + chrono::minutes{time->minute} +
           chrono::seconds{time->second};
}

std::string format_iso_minute(chrono::local_seconds moment) { return iso_text(local_time_of(moment)); }

std::string format_iso_second(chrono::local_seconds moment) {
    const LocalTime time = local_time_of(moment);
    std::string text = iso_text(time);
    text += ':';
    append_number(text, time.second, 2);
    return text;
}

std::string format_display_datetime(chrono::local_seconds moment) {
    return display_date_and_time(local_time_of(moment));
}

std::string format_display_date(chrono::local_seconds moment) { return display_date(local_time_of(moment)); }

std::string format_display_minute(chrono::local_seconds moment) { return display_minute(local_time_of(moment)); }

std::string format_display_second(chrono::local_seconds moment) {
    const LocalTime time = local_time_of(moment);
    std::string text = display_minute(time);
    text += ':';
    append_number(text, time.second, 2);
    return text;
}

// Gives "20240305-101530". It has no colons, which Windows does not allow in file names, and the
// fixed widths from year to second make sorting by name a sorting by time.
std::string format_file_stamp(chrono::local_seconds moment) {
    const LocalTime time = local_time_of(moment);
    std::string text;
    append_number(text, year_of(time), 4);
    append_number(text, month_of(time), 2);
    append_number(text, day_of(time), 2);
    text += '-';
    append_number(text, time.hour, 2);
    append_number(text, time.minute, 2);
    append_number(text, time.second, 2);
    return text;
}

DateTimePair _sanitize_known_time(const nlohmann::json& value) {
    return sanitize_known_time(value);
}

DateTimePair _sanitize_known_time(const nlohmann::ordered_json& value) {
    return sanitize_known_time(value);
}

bool _has_explicit_datetime(std::string_view published_iso, std::string_view published_text) {
    // The text is asked first because it can show a midnight that was really given, such as "00:00
    // Uhr"; in iso alone, T00:00 cannot be told from a bare date.
    if (_text_contains_explicit_time(published_text)) {
        return true;
    }
    const std::optional<IsoValue> parsed = published_iso.empty() ? std::nullopt : read_iso(published_iso);
    return parsed && (parsed->time.hour != 0 || parsed->time.minute != 0 || parsed->time.second != 0);
}

// nlohmann::json keeps the members of an object sorted by key, so this overload returns values in
// that order; the one for ordered_json follows the document.
std::vector<std::string> _iter_json_ld_values(const nlohmann::json& payload, std::string_view key) {
    return json_ld_values(payload, key);
}

std::vector<std::string> _iter_json_ld_values(const nlohmann::ordered_json& payload, std::string_view key) {
    return json_ld_values(payload, key);
}

}  // namespace tevlo::text
