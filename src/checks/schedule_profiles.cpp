/*
 * Turns a number of checks per day into the planned check times and finds the planned moment after
 * or before a given one. A profile is read from JSON on first request and then served from a cache
 * as a shared constant record. Each search walks day by day, maps the date to a day type, with
 * holidays taking precedence over weekdays, and scans that type's times. Holidays follow from the
 * computed Easter date and are cached by year. Both caches serve the whole process and lock
 * themselves; a caller's shared pointer keeps a record alive after its eviction.
 */
#include "checks/schedule_profiles.h"

#include "core/app_metadata.h"
#include "core/json_text.h"
#include "platform/atomic_file.h"
#include "platform/known_folders.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <system_error>

namespace tevlo::checks {

const std::array<int, 18>& request_options() { return core::REQUESTS_PER_DAY_OPTIONS; }

int sanitize_request_count(std::optional<long long> value) {
    if (!value) {
        return core::DEFAULT_REQUESTS_PER_DAY;
    }
    const auto& options = request_options();
    // Clamping keeps the subtractions below from overflowing on extreme input. The bounds lie far
    // outside the options, so the nearest option stays the same. For example, 12 is 2 away from 10
    // and 3 away from 15, which gives 10.
    const long long wanted = std::clamp(*value, -1'000'000LL, 1'000'000LL);
    // Options ascend, so the first of two equally near options is the smaller.
    return *std::min_element(options.begin(), options.end(), [&](int a, int b) {
        const long long distance_a = std::llabs(a - wanted);
        const long long distance_b = std::llabs(b - wanted);
        return distance_a < distance_b;
    });
}

int legacy_interval_to_request_count(std::optional<long long> minutes) {
    const long long interval = std::max(1LL, minutes.value_or(60));
    const long long day = 1440;
    long long count = day / interval;
    const long long twice_remainder = 2 * (day % interval);
    // Integer rounding, half to even. 64 minutes give 22 remainder 32, an exact half, and the even
    // 22 stays; 960 minutes give 1 remainder 480, and the odd 1 becomes 2. The final correction
    // then makes these 20 and 5.
    if (twice_remainder > interval || (twice_remainder == interval && count % 2 == 1)) {
        ++count;
    }
    return sanitize_request_count(std::max(1LL, count));
}

using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// A small map that forgets its least recently used entry beyond `capacity`.
template <typename Key, typename Value>
class LruCache {
public:
    explicit LruCache(std::size_t capacity) : capacity_(capacity) {}

    std::optional<Value> find(const Key& key) {
        // Lookups need the lock too, since a hit reorders the list. The value is copied out before
        // the lock is released.
        const std::lock_guard lock(mutex_);
        const auto found = index_.find(key);
        if (found == index_.end()) {
            return std::nullopt;
        }
        // Splicing relinks the node without invalidating iterators, so the index needs no update.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->second;
    }

    // Another thread may have stored the key meanwhile; its value wins so that
    // every caller sees the same record.
    Value insert(const Key& key, Value value) {
        const std::lock_guard lock(mutex_);
        if (const auto found = index_.find(key); found != index_.end()) {
            entries_.splice(entries_.begin(), entries_, found->second);
            return found->second->second;
        }
        entries_.emplace_front(key, std::move(value));
        index_.emplace(key, entries_.begin());
        if (entries_.size() > capacity_) {
            // The key is read from the last node, so the index entry has to go before the node
            // does. One insertion adds one entry, so removing one is enough to get back to the
            // capacity.
            index_.erase(entries_.back().first);
            entries_.pop_back();
        }
        return entries_.front().second;
    }

private:
    using Entries = std::list<std::pair<Key, Value>>;
    std::mutex mutex_;
    std::size_t capacity_;
    // Most recently used entry first; the last one is evicted next.
    Entries entries_;
    // Holds exactly the keys in the list, each pointing to its node.
    std::map<Key, typename Entries::iterator> index_;
};

constexpr std::size_t PROFILE_CACHE_SIZE = 128;
constexpr std::size_t HOLIDAY_CACHE_SIZE = 32;
// The starting day and the seven after it, so the starting weekday comes up a second time. That
// matters when its only planned time lies on the wrong side of the starting moment.
constexpr int SEARCH_DAYS = 8;
constexpr auto FALLBACK_DISTANCE = hours(2);

using ProfileKey = std::pair<fs::path::string_type, int>;
using HolidaySet = std::set<year_month_day>;

LruCache<ProfileKey, std::shared_ptr<const ScheduleProfile>>& profile_cache() {
    static LruCache<ProfileKey, std::shared_ptr<const ScheduleProfile>> cache(PROFILE_CACHE_SIZE);
    return cache;
}

LruCache<int, std::shared_ptr<const HolidaySet>>& holiday_cache() {
    static LruCache<int, std::shared_ptr<const HolidaySet>> cache(HOLIDAY_CACHE_SIZE);
    return cache;
}

// Python-style integer division, so that odd years still give a date.
constexpr long long floor_div(long long a, long long b) {
    // C++ division truncates towards zero, so an inexact quotient of operands with different signs
    // is lowered by one: -7 / 2 gives -3 and becomes -4, and floor_mod(-7, 2) is then 1.
    const long long quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

constexpr long long floor_mod(long long a, long long b) { return a - b * floor_div(a, b); }

// Reads two characters without a bounds check, so the caller must have checked the length. The
// limit is exclusive: an hour of 24 is rejected.
std::optional<int> two_digits(std::string_view text, std::size_t at, int limit) {
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') {
        return std::nullopt;
    }
    const int value = (high - '0') * 10 + (low - '0');
    return value < limit ? std::optional<int>(value) : std::nullopt;
}

// "HH:MM" or "HH:MM:SS", 24-hour clock, two digits each.
std::optional<TimeOfDay> parse_time_of_day(std::string_view text) {
    // The length test comes first, so the index accesses here and in two_digits stay inside the
    // text. "07:30" passes and yields 27000 seconds; "7:30" fails on its length.
    if ((text.size() != 5 && text.size() != 8) || text[2] != ':' || (text.size() == 8 && text[5] != ':')) {
        return std::nullopt;
    }
    const auto hour = two_digits(text, 0, 24);
    const auto minute = two_digits(text, 3, 60);
    const auto second = text.size() == 8 ? two_digits(text, 6, 60) : std::optional<int>(0);
    if (!hour || !minute || !second) {
        return std::nullopt;
    }
    return hours(*hour) + minutes(*minute) + seconds(*second);
}

std::vector<TimeOfDay> read_times(const Json& day_type, const std::string& file_name) {
    std::vector<TimeOfDay> times;
    // A day type of the wrong shape simply has no times, whereas a single bad item within the list
    // below rejects the whole profile.
    if (!day_type.is_object()) {
        return times;
    }
    const auto list = day_type.find("times");
    if (list == day_type.end() || !list->is_array()) {
        return times;
    }
    for (const Json& item : *list) {
        const auto time = item.is_string() ? parse_time_of_day(item.get_ref<const std::string&>()) : std::nullopt;
        if (!time) {
            const std::string shown =
                item.is_string() ? "'" + item.get_ref<const std::string&>() + "'" : core::dump_compact(item);
            throw ScheduleProfileError("Ungueltige Uhrzeit " + shown + " in " + file_name);
        }
        times.push_back(*time);
    }
    return times;
}

std::shared_ptr<const ScheduleProfile> read_profile(const fs::path& schedule_dir, int requests_per_day) {
    const fs::path schedule_path = schedule_dir / ("request_schedule_" + std::to_string(requests_per_day) + ".json");
    const std::string path_text = platform::path_to_utf8(schedule_path);
    std::optional<std::string> text;
    try {
        text = platform::read_whole_file(schedule_path);
    } catch (const std::system_error&) {
        std::error_code ignored;
        // Tells a file that exists but cannot be read from a missing one. If it is missing, or the
        // existence test itself fails, the text stays unset and the next check reports the file as
        // not found.
        if (fs::exists(schedule_path, ignored)) {
            throw ScheduleProfileError("Zeitplandatei nicht lesbar: " + path_text);
        }
    }
    if (!text) {
        throw ScheduleProfileError("Zeitplandatei nicht gefunden: " + path_text);
    }
    // Only the file's own members are optional; a file that is no JSON object
    // at all is reported like the other profile faults.
    const auto document = core::parse_json_bounded(*text);
    if (!document || !document->is_object()) {
        throw ScheduleProfileError("Zeitplandatei ist kein gueltiges JSON-Objekt: " + path_text);
    }

    // The requested number stands unless the file gives an integer that fits an int, so the
    // profile's own count can differ from the number in its file name.
    int count = requests_per_day;
    if (const auto found = document->find("requests_per_day"); found != document->end() && found->is_number_integer()) {
        if (const auto value = found->get<long long>();
            value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            count = static_cast<int>(value);
        }
    }

    std::vector<std::string> order;
    if (const auto found = document->find("day_type_order"); found != document->end() && found->is_array()) {
        for (const Json& name : *found) {
            if (name.is_string()) {
                order.push_back(name.get<std::string>());
            }
        }
    }

    DayTypeTimes times;
    if (const auto found = document->find("schedules"); found != document->end() && found->is_object()) {
        const std::string file_name = platform::path_to_utf8(schedule_path.filename());
        // The ordered JSON type iterates in file order, which the profile's list of day types
        // preserves.
        for (const auto& [name, day_type] : found->items()) {
            times.emplace_back(name, read_times(day_type, file_name));
        }
    }
    return std::make_shared<const ScheduleProfile>(count, std::move(order), std::move(times));
}

std::shared_ptr<const HolidaySet> compute_holidays(int year) {
    // Easter is held as a day count because the movable holidays are plain day offsets from it.
    // With Easter on 31 March 2024 they fall on 29 March, 1 April, 9 May and 20 May.
    const sys_days easter{easter_sunday(year)};
    const auto fixed = [year](unsigned month_number, unsigned day_number) {
        return year_month_day{std::chrono::year{year}, month{month_number}, day{day_number}};
    };
    return std::make_shared<const HolidaySet>(HolidaySet{
        fixed(1, 1),
        year_month_day{easter - days(2)},
        year_month_day{easter + days(1)},
        fixed(5, 1),
        year_month_day{easter + days(39)},
        year_month_day{easter + days(50)},
        fixed(10, 3),
        fixed(10, 31),
        fixed(12, 25),
        fixed(12, 26),
    });
}

std::shared_ptr<const HolidaySet> holidays_of(int year) {
    if (auto cached = holiday_cache().find(year)) {
        return *cached;
    }
    // Computed outside the cache lock, so two threads may both work out the same year; insert then
    // hands both the set stored first.
    return holiday_cache().insert(year, compute_holidays(year));
}

}  // namespace

ScheduleProfile::ScheduleProfile(int requests_per_day, std::vector<std::string> day_type_order,
                                 DayTypeTimes times_by_day_type)
    : requests_per_day_(requests_per_day),
      day_type_order_(std::move(day_type_order)),
      times_by_day_type_(std::move(times_by_day_type)) {}

const std::vector<TimeOfDay>& ScheduleProfile::times_for_date(year_month_day date) const {
    // Gives the returned reference something lasting to point to when no day type matches.
    // Otherwise the reference points into this profile and is valid only as long as the profile
    // lives.
    static const std::vector<TimeOfDay> none;
    const std::string_view day_type = day_type_for_date(date);
    for (const auto& [name, times] : times_by_day_type_) {
        if (name == day_type) {
            return times;
        }
    }
    return none;
}

local_seconds ScheduleProfile::next_run_after(local_seconds moment) const {
    const local_seconds start = moment + seconds(1);
    // The day is taken from the shifted moment: at 23:59:59 the search already begins on the next
    // day.
    const local_days first_day = floor<days>(start);
    for (int offset = 0; offset < SEARCH_DAYS; ++offset) {
        const local_days day = first_day + days(offset);
        for (const TimeOfDay time : times_for_date(year_month_day{day})) {
            // Strictly later than the shifted start: from 08:00:00, a time of 08:00:01 is passed
            // over and 08:00:02 is taken. The first match ends the search.
            if (day + time > start) {
                return day + time;
            }
        }
    }
    return start + FALLBACK_DISTANCE;
}

local_seconds ScheduleProfile::previous_run_before(local_seconds moment) const {
    const local_seconds start = moment - seconds(1);
    // At exactly midnight the shifted moment is 23:59:59 of the day before, so the search begins
    // there.
    const local_days first_day = floor<days>(start);
    for (int offset = 0; offset < SEARCH_DAYS; ++offset) {
        const local_days day = first_day - days(offset);
        const auto& times = times_for_date(year_month_day{day});
        // Walks the ascending times backwards, so the first match is the latest one of that day.
        for (auto time = times.rbegin(); time != times.rend(); ++time) {
            if (day + *time < start) {
                return day + *time;
            }
        }
    }
    return start - FALLBACK_DISTANCE;
}

std::shared_ptr<const ScheduleProfile> load_schedule_profile(const fs::path& schedule_dir, int requests_per_day) {
    // The folder counts as spelled: two spellings of the same folder make two entries.
    const ProfileKey key{schedule_dir.native(), requests_per_day};
    if (auto cached = profile_cache().find(key)) {
        return *cached;
    }
    // If reading throws, insert is never reached, so the next call tries the file again.
    return profile_cache().insert(key, read_profile(schedule_dir, requests_per_day));
}

std::string_view day_type_for_date(year_month_day date) {
    if (is_schleswig_holstein_holiday(date)) {
        return HOLIDAY_DAY_TYPE;
    }
    // The ISO encoding runs from 1 for Monday to 7 for Sunday, hence the minus one. Thursday, 2
    // May 2024, gives 4 and so index 3, while Wednesday, 1 May 2024, has already returned as a
    // holiday.
    return WEEKDAY_NAMES[weekday{sys_days{date}}.iso_encoding() - 1];
}

// Traced for 2024: a = 10, b = 20, c = 24, d = 5, e = 0, f = 1, g = 6, h = 4, i = 6, k = 0, l = 5
// and m = 0. The last sum is 123, which gives month 3 and day 30 + 1, so 31 March.
year_month_day easter_sunday(int year) {
    const long long y = year;
    const long long a = floor_mod(y, 19);
    const long long b = floor_div(y, 100);
    const long long c = floor_mod(y, 100);
    const long long d = floor_div(b, 4);
    const long long e = floor_mod(b, 4);
    const long long f = floor_div(b + 8, 25);
    const long long g = floor_div(b - f + 1, 3);
    const long long h = floor_mod(19 * a + b - d - g + 15, 30);
    const long long i = floor_div(c, 4);
    const long long k = floor_mod(c, 4);
    const long long l = floor_mod(32 + 2 * e + 2 * i - h - k, 7);
    const long long m = floor_div(a + 11 * h + 22 * l, 451);
    const long long month_number = floor_div(h + l - 7 * m + 114, 31);
    const long long day_number = floor_mod(h + l - 7 * m + 114, 31) + 1;
    return year_month_day{std::chrono::year{year}, month{static_cast<unsigned>(month_number)},
                          day{static_cast<unsigned>(day_number)}};
}

// Returns a copy, so callers can change their set without touching the cached one.
std::set<year_month_day> schleswig_holstein_holidays(int year) { return *holidays_of(year); }

bool is_schleswig_holstein_holiday(year_month_day date) {
    // The temporary shared pointer keeps the set alive for the whole expression, even if another
    // thread evicts the year meanwhile.
    return holidays_of(static_cast<int>(date.year()))->contains(date);
}

}  // namespace tevlo::checks
