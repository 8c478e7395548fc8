/*
 * Checks the holiday calendar, the search for planned times, the loading of profiles and the
 * mapping of request counts, mostly as tables of input and expected result. The search tests build
 * a ScheduleProfile in memory, so no file is involved. The load and cache tests write
 * request_schedule_<count>.json into a temporary home and read it back through
 * load_schedule_profile, which remembers successful loads. A test that rewrites a file therefore
 * depends on whether the earlier load of the same directory and count succeeded. The shipped
 * profiles are read from the source tree instead.
 */
#include "checks/schedule_profiles.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tevlo::checks {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

// Does not validate: 31 April would be built without complaint and merely fail ok(), so the tables
// must hold real dates.
constexpr year_month_day date(int y, unsigned m, unsigned d) { return year{y} / month{m} / day{d}; }

// The result is wall-clock time without a zone, so no expectation in the search tests shifts with
// daylight saving or the machine's settings.
local_seconds at(year_month_day day_date, int h, int mi, int s = 0) {
    return local_days{day_date} + hours(h) + minutes(mi) + seconds(s);
}

// The order counts, not just the names: the shipped profiles are compared with this list element
// by element. "Feiertag" has to be in it, or every_day would leave holidays without times.
const std::vector<std::string> ALL_DAY_TYPES = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                                "Freitag", "Samstag",  "Sonntag",  "Feiertag"};

// The first two arguments stay fixed because the tests that use this helper check only what the
// times lead to.
ScheduleProfile profile_with(DayTypeTimes times) { return ScheduleProfile(10, {}, std::move(times)); }

// Gives all eight day types the same times, so a search result depends on the clock alone and not
// on which weekday or holiday a date is.
ScheduleProfile every_day(const std::vector<TimeOfDay>& times) {
    DayTypeTimes all;
    for (const auto& name : ALL_DAY_TYPES) {
        all.emplace_back(name, times);
    }
    return profile_with(std::move(all));
}

// Replaces existing content, which the cache tests need when they change a file between two loads.
// Binary mode keeps the bytes as given on every platform.
void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test loads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

fs::path profile_path(const fs::path& dir, int count) {
    return dir / ("request_schedule_" + std::to_string(count) + ".json");
}

// Turns the error into text for comparison. Only ScheduleProfileError is caught; another exception
// type escapes and fails the test. A load that succeeds gives "(no error)", which matches no
// expected message.
std::string load_error(const fs::path& dir, int count) {
    try {
        load_schedule_profile(dir, count);
    } catch (const ScheduleProfileError& error) {
        return error.what();
    }
    return "(no error)";
}

// Takes the first entry without looking at its name, so it suits only files whose first or sole
// day type is "Montag". An absent entry and an entry with no times both give an empty list.
std::vector<TimeOfDay> monday_times(const fs::path& dir, int count) {
    const auto& times = load_schedule_profile(dir, count)->times_by_day_type();
    return times.empty() ? std::vector<TimeOfDay>{} : times.front().second;
}

TEST(HolidayCalendar, EasterSunday) {
    // 1583 is the first full year of the Gregorian calendar. 2000 and 2100 are century years with
    // and without a leap day.
    const std::vector<std::pair<int, year_month_day>> cases = {
        {2025, date(2025, 4, 20)}, {2026, date(2026, 4, 5)},  {2027, date(2027, 3, 28)},
        {2000, date(2000, 4, 23)}, {2024, date(2024, 3, 31)}, {1583, date(1583, 4, 10)},
        // The earliest and latest possible dates.
        {1818, date(1818, 3, 22)}, {2285, date(2285, 3, 22)}, {1943, date(1943, 4, 25)},
        {2038, date(2038, 4, 25)}, {2100, date(2100, 3, 28)},
    };
    for (const auto& [year_number, expected] : cases) {
        EXPECT_EQ(easter_sunday(year_number), expected) << year_number;
    }
}

TEST(HolidayCalendar, SchleswigHolstein2026) {
    // Four dates follow from Easter on 5 April: 2 days before is 3 April, then 1, 39 and 50 days
    // after are 6 April, 14 May and 25 May. The other six are the same each year.
    const std::set<year_month_day> expected = {
        date(2026, 1, 1),  date(2026, 4, 3),   date(2026, 4, 6),   date(2026, 5, 1),   date(2026, 5, 14),
        date(2026, 5, 25), date(2026, 10, 3), date(2026, 10, 31), date(2026, 12, 25), date(2026, 12, 26),
    };
    // Comparing the whole set also catches a date too many, which single lookups would miss.
    EXPECT_EQ(schleswig_holstein_holidays(2026), expected);
    // Easter Sunday and Whit Sunday are Sundays, not holidays of their own.
    EXPECT_FALSE(is_schleswig_holstein_holiday(date(2026, 4, 5)));
    EXPECT_FALSE(is_schleswig_holstein_holiday(date(2026, 5, 24)));
    // Christmas Eve borders on two holidays but is an ordinary day.
    EXPECT_FALSE(is_schleswig_holstein_holiday(date(2026, 12, 24)));
    EXPECT_TRUE(is_schleswig_holstein_holiday(date(2026, 10, 31)));
}

TEST(HolidayCalendar, MovableFeastsFallOnTheirWeekdaysInEveryYear) {
    for (int y = 1900; y <= 2200; ++y) {
        // Not always ten dates: in 1913 and 2008 Ascension Day was 1 May.
        const auto holidays = schleswig_holstein_holidays(y);
        // Adding days needs sys_days, as year_month_day has no day arithmetic; the sum is
        // converted back for the lookup below.
        const sys_days easter{easter_sunday(y)};
        EXPECT_EQ(weekday{easter}, Sunday) << y;
        EXPECT_GE(easter, sys_days{date(y, 3, 22)}) << y;
        EXPECT_LE(easter, sys_days{date(y, 4, 25)}) << y;
        // Offsets from Easter Sunday for Good Friday, Easter Monday, Ascension Day and Whit
        // Monday. The weekdays follow from the remainder by seven: 39 leaves 4, a Thursday, and 50
        // leaves 1, a Monday.
        const std::vector<std::pair<days, weekday>> feasts = {
            {days(-2), Friday}, {days(1), Monday}, {days(39), Thursday}, {days(50), Monday}};
        for (const auto& [offset, expected_weekday] : feasts) {
            EXPECT_TRUE(holidays.contains(year_month_day{easter + offset})) << y << " " << offset.count();
            EXPECT_EQ(weekday{easter + offset}, expected_weekday) << y << " " << offset.count();
        }
    }
}

TEST(HolidayCalendar, DayTypeOfDate) {
    // A holiday takes precedence over the weekday, so Saturday 25 December 2027 is "Feiertag". 2
    // and 4 October 2025 surround a holiday and must keep their own weekdays.
    const std::vector<std::pair<year_month_day, std::string_view>> cases = {
        {date(2026, 4, 5), "Sonntag"},      // Easter Sunday
        {date(2027, 12, 25), "Feiertag"},   // a Saturday
        {date(2026, 4, 3), "Feiertag"},     // Good Friday
        {date(2024, 5, 9), "Feiertag"},     // Ascension Day
        {date(2024, 5, 20), "Feiertag"},    // Whit Monday
        {date(2025, 10, 2), "Donnerstag"},
        {date(2025, 10, 4), "Samstag"},
        {date(2026, 6, 1), "Montag"},
        {date(2026, 6, 2), "Dienstag"},
        {date(2026, 6, 3), "Mittwoch"},
        {date(2026, 6, 5), "Freitag"},
        {date(2026, 6, 7), "Sonntag"},
    };
    for (const auto& [day_date, expected] : cases) {
        // The casts make a failure print plain numbers, such as 2026-4-5.
        EXPECT_EQ(day_type_for_date(day_date), expected) << static_cast<int>(day_date.year()) << "-"
                                                          << static_cast<unsigned>(day_date.month()) << "-"
                                                          << static_cast<unsigned>(day_date.day());
    }
}

TEST(ScheduleSearch, SkipsAPlannedTimeLessThanOneSecondAway) {
    const auto profile = every_day({hours(8), hours(12)});
    const auto day_date = date(2026, 6, 2);
    // The planned time must lie later than the moment plus one second. From 07:59:59 that bound is
    // 08:00:00, so 08:00 is passed over; from 07:59:58 it is 07:59:59 and 08:00 is found. After
    // the day's last time the search goes on to the next day.
    const std::vector<std::pair<local_seconds, local_seconds>> next_cases = {
        {at(day_date, 8, 0, 0), at(day_date, 12, 0)},
        {at(day_date, 7, 59, 59), at(day_date, 12, 0)},
        {at(day_date, 7, 59, 58), at(day_date, 8, 0)},
        {at(day_date, 12, 0), at(date(2026, 6, 3), 8, 0)},
    };
    for (const auto& [moment, expected] : next_cases) {
        EXPECT_EQ(profile.next_run_after(moment), expected) << moment.time_since_epoch().count();
    }
    // The mirror image: the planned time must lie before the moment minus one second. At 08:00:01
    // the bound is 08:00:00 itself, so the result is 12:00 of the day before; at 08:00:02 it is
    // 08:00.
    const std::vector<std::pair<local_seconds, local_seconds>> previous_cases = {
        {at(day_date, 8, 0, 0), at(date(2026, 6, 1), 12, 0)},
        {at(day_date, 8, 0, 1), at(date(2026, 6, 1), 12, 0)},
        {at(day_date, 8, 0, 2), at(day_date, 8, 0)},
        {at(day_date, 11, 59, 0), at(day_date, 8, 0)},
    };
    for (const auto& [moment, expected] : previous_cases) {
        EXPECT_EQ(profile.previous_run_before(moment), expected) << moment.time_since_epoch().count();
    }
}

TEST(ScheduleSearch, DayTypeWithoutEntryHasNoChecks) {
    // 3 October 2025, a Friday, is a holiday and the profile lists no "Feiertag".
    const auto profile = profile_with({
        {"Donnerstag", {hours(7), hours(19) + minutes(30)}},
        {"Freitag", {hours(7), hours(19) + minutes(30)}},
        {"Samstag", {hours(9) + minutes(15), hours(18)}},
    });
    EXPECT_TRUE(profile.times_for_date(date(2025, 10, 3)).empty());
    // An ordinary Friday does get the "Freitag" times, so the empty result above comes from the
    // holiday.
    EXPECT_EQ(profile.times_for_date(date(2025, 10, 10)).size(), 2U);
    // Both Thursday times are over at 20:00. The holiday must not borrow the "Freitag" times, so
    // the search passes it and stops at Saturday 09:15. The backward search below crosses the same
    // gap.
    EXPECT_EQ(profile.next_run_after(at(date(2025, 10, 2), 20, 0)), at(date(2025, 10, 4), 9, 15));
    EXPECT_EQ(profile.previous_run_before(at(date(2025, 10, 4), 9, 0)), at(date(2025, 10, 2), 19, 30));
}

TEST(ScheduleSearch, FallsBackToTwoHoursWhenEightDaysHoldNothing) {
    const auto empty = profile_with({});
    // The fallback counts from the one-second bound, not from the moment: 10:00:00 plus one second
    // plus two hours is 12:00:01, and backwards it is 07:59:59.
    EXPECT_EQ(empty.next_run_after(at(date(2026, 6, 2), 10, 0)), at(date(2026, 6, 2), 12, 0, 1));
    EXPECT_EQ(empty.previous_run_before(at(date(2026, 6, 2), 10, 0)), at(date(2026, 6, 2), 7, 59, 59));

    // Only holidays have checks: 1 May, 14 May and 25 May 2026 are holidays.
    const auto holidays_only = profile_with({{"Feiertag", {hours(10)}}});
    const auto ascension = at(date(2026, 5, 14), 10, 0);
    struct Case {
        local_seconds moment;
        local_seconds next;
        local_seconds previous;
    };
    // From 7 May the window ends on 14 May and just reaches Ascension Day; from 6 May it ends on
    // 13 May, so the fallback 14:00:01 applies. Backwards, 21 May still reaches 14 May, while 22
    // May stops at 15 May and falls back to 09:59:59.
    const std::vector<Case> cases = {
        // Eight days back and forth, the moment's day included.
        {at(date(2026, 5, 7), 0, 0), ascension, at(date(2026, 5, 1), 10, 0)},
        {at(date(2026, 5, 6), 12, 0), at(date(2026, 5, 6), 14, 0, 1), at(date(2026, 5, 1), 10, 0)},
        {at(date(2026, 5, 21), 12, 0), at(date(2026, 5, 25), 10, 0), ascension},
        {at(date(2026, 5, 22), 12, 0), at(date(2026, 5, 25), 10, 0), at(date(2026, 5, 22), 11, 59, 59) - hours(2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(holidays_only.next_run_after(c.moment), c.next) << c.moment.time_since_epoch().count();
        EXPECT_EQ(holidays_only.previous_run_before(c.moment), c.previous) << c.moment.time_since_epoch().count();
    }
}

TEST(ScheduleLoad, ReadsTheFileInItsOrder) {
    const testing::TempHome home;
    write_text(profile_path(home.path(), 10), R"({
  "requests_per_day": 12,
  "day_type_order": ["Sonntag", "Montag"],
  "schedules": {
    "Sonntag": {"times": ["08:00", "12:34:56", "23:59:59"]},
    "Irgendwas": {"times": ["00:00"]},
    "Montag": {"times": []}
  }
})");
    const auto profile = load_schedule_profile(home.path(), 10);
    // The number in the file wins over the 10 in its name.
    EXPECT_EQ(profile->requests_per_day(), 12);
    EXPECT_EQ(profile->day_type_order(), (std::vector<std::string>{"Sonntag", "Montag"}));
    // Times are durations since midnight. The entries keep the order of the file, "Irgendwas"
    // stays although day_type_order omits it, and "Montag" stays with an empty list.
    const DayTypeTimes expected = {
        {"Sonntag", {hours(8), hours(12) + minutes(34) + seconds(56), hours(23) + minutes(59) + seconds(59)}},
        {"Irgendwas", {seconds(0)}},
        {"Montag", {}},
    };
    EXPECT_EQ(profile->times_by_day_type(), expected);
    EXPECT_EQ(profile->times_for_date(date(2026, 6, 7)), expected.front().second);
}

TEST(ScheduleLoad, MissingOrMistypedMembersCountAsAbsent) {
    // Each text is a valid JSON object, so loading must succeed. 7.5 is a number but not a whole
    // one, and a list placed directly under "Montag" is not the expected object with "times".
    const std::vector<std::string> texts = {
        "{}",
        R"({"requests_per_day": "zwanzig", "day_type_order": "Montag", "schedules": []})",
        R"({"requests_per_day": 7.5, "day_type_order": [1, null], "schedules": {"Montag": ["08:00"]}})",
        R"({"schedules": {"Montag": {"times": "08:00"}}})",
        R"({"schedules": {"Montag": {"zeiten": ["08:00"]}}})",
    };
    for (const auto& text : texts) {
        const testing::TempHome home;
        write_text(profile_path(home.path(), 20), text);
        const auto profile = load_schedule_profile(home.path(), 20);
        // Without a usable number in the file, the requested count takes its place.
        EXPECT_EQ(profile->requests_per_day(), 20) << text;
        EXPECT_TRUE(profile->day_type_order().empty()) << text;
        EXPECT_TRUE(monday_times(home.path(), 20).empty()) << text;
    }
}

TEST(ScheduleLoad, InvalidTimeNamesTheValueAndTheFile) {
    // The left side is raw JSON, so strings bring their own quotes. In the message a string
    // appears in single quotes and other values as JSON text, which tells "25:00" from the bare
    // number 25. Hours need two digits, and 24:00 is already out of range.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("25:00")", "'25:00'"}, {"25", "25"},           {"7.5", "7.5"},
        {R"("8:00")", "'8:00'"},   {R"("08:60")", "'08:60'"}, {R"("08:00:60")", "'08:00:60'"},
        {R"("24:00")", "'24:00'"}, {R"("08-00")", "'08-00'"}, {R"("08:00 ")", "'08:00 '"},
        {R"("")", "''"},           {"null", "null"},          {R"("08:00:00.5")", "'08:00:00.5'"},
        {R"(["08:00"])", R"(["08:00"])"},
    };
    for (const auto& [item, shown] : cases) {
        const testing::TempHome home;
        // The bad item follows valid times, in the second day type. One such value rejects the
        // whole file instead of being dropped from the list.
        write_text(profile_path(home.path(), 10),
                   R"({"schedules": {"Montag": {"times": ["07:00"]}, "Dienstag": {"times": ["06:00", )" + item + "]}}}");
        EXPECT_EQ(load_error(home.path(), 10), "Ungueltige Uhrzeit " + shown + " in request_schedule_10.json") << item;
    }
}

TEST(ScheduleLoad, MissingFileAndBrokenJson) {
    const testing::TempHome home;
    const fs::path dir = home.path() / "schedules";
    // The folder does not exist yet; the first write_text below creates it. This message carries
    // the full path, whereas an invalid time names only the file.
    EXPECT_EQ(load_error(dir, 35), "Zeitplandatei nicht gefunden: " + profile_path(dir, 35).string());

    // The last two are valid JSON but not objects, and they get the same message as broken text.
    for (const std::string text : {"", "{\"schedules\": ", "[1, 2]", "\"08:00\""}) {
        write_text(profile_path(dir, 40), text);
        EXPECT_EQ(load_error(dir, 40), "Zeitplandatei ist kein gueltiges JSON-Objekt: " + profile_path(dir, 40).string())
            << text;
    }
}

TEST(ScheduleCache, KeepsSuccessesAndForgetsFailures) {
    const testing::TempHome home;
    const fs::path dir = home.path();
    write_text(profile_path(dir, 5), R"({"schedules": {"Montag": {"times": ["08:00"]}}})");
    const auto first = load_schedule_profile(dir, 5);
    write_text(profile_path(dir, 5), R"({"schedules": {"Montag": {"times": ["09:00"]}}})");
    // Compares the pointers, so the second load must hand out the very same object, not an equal
    // copy.
    EXPECT_EQ(load_schedule_profile(dir, 5), first);
    EXPECT_EQ(monday_times(dir, 5), std::vector<TimeOfDay>{hours(8)});

    // The file is first missing, then invalid, then good. Each step must look at the disk again,
    // or the last one would still report an old failure.
    EXPECT_THROW(load_schedule_profile(dir, 15), ScheduleProfileError);
    write_text(profile_path(dir, 15), R"({"schedules": {"Montag": {"times": ["26:00"]}}})");
    EXPECT_THROW(load_schedule_profile(dir, 15), ScheduleProfileError);
    write_text(profile_path(dir, 15), R"({"schedules": {"Montag": {"times": ["10:00"]}}})");
    EXPECT_EQ(monday_times(dir, 15), std::vector<TimeOfDay>{hours(10)});
}

TEST(ScheduleCache, ForgetsTheLeastRecentlyUsedBeyond128) {
    const testing::TempHome home;
    const fs::path dir = home.path();
    const auto write_monday = [&](int count, const char* time) {
        write_text(profile_path(dir, count), std::string(R"({"schedules": {"Montag": {"times": [")") + time + "\"]}}}");
    };
    // Fills the cache to its limit with this folder's entries, which also pushes out whatever
    // other tests left there.
    for (int count = 1; count <= 128; ++count) {
        write_monday(count, "08:00");
        load_schedule_profile(dir, count);
    }
    load_schedule_profile(dir, 1);  // now 2 is the least recently used
    write_monday(129, "08:00");
    load_schedule_profile(dir, 129);

    // All three files change on disk, so 08:00 shows a remembered profile and 09:00 one that was
    // read again.
    for (const int count : {1, 2, 3}) {
        write_monday(count, "09:00");
    }
    // The entry pushed out has to be read last. Loading 2 again evicts another profile; if it came
    // first, that would be 3, and 3 would then show 09:00 as well.
    EXPECT_EQ(monday_times(dir, 1), std::vector<TimeOfDay>{hours(8)});
    EXPECT_EQ(monday_times(dir, 3), std::vector<TimeOfDay>{hours(8)});
    EXPECT_EQ(monday_times(dir, 2), std::vector<TimeOfDay>{hours(9)});
}

TEST(ScheduleShippedProfiles, EveryOfferedCountHasAscendingTimesForEveryDayType) {
    // Three steps up from this source file lead to the folder that holds both tests and resources.
    const fs::path dir = fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources" / "schedules";
    for (const int count : request_options()) {
        SCOPED_TRACE(count);
        // Declared outside the macro, whose statement runs in a block of its own, so that the
        // lines below can use it.
        std::shared_ptr<const ScheduleProfile> profile;
        ASSERT_NO_THROW(profile = load_schedule_profile(dir, count));
        EXPECT_EQ(profile->requests_per_day(), count);
        EXPECT_EQ(profile->day_type_order(), ALL_DAY_TYPES);
        ASSERT_EQ(profile->times_by_day_type().size(), ALL_DAY_TYPES.size());
        for (const auto& [name, times] : profile->times_by_day_type()) {
            EXPECT_EQ(times.size(), static_cast<std::size_t>(count)) << name;
            // With greater_equal, a pair matches when the first time is later than or equal to the
            // second. Finding none means strictly ascending, so duplicates fail too.
            EXPECT_TRUE(std::adjacent_find(times.begin(), times.end(), std::greater_equal<>()) == times.end()) << name;
        }
    }
}

TEST(RequestCount, NearestOfferedValue) {
    // 12 is nearer to 10 and 13 nearer to 15; values outside the range go to its ends, and no
    // value gives 10. 4294967295 cut to 32 bits would be -1 and end at 5, so it must be compared
    // at full width.
    const std::vector<std::pair<std::optional<long long>, int>> cases = {
        {5, 5},   {10, 10}, {12, 10}, {13, 15},  {7, 5},     {8, 10},          {0, 5},
        {-3, 5},  {95, 90}, {1000, 90}, {90, 90}, {std::nullopt, 10}, {4294967295LL, 90},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(sanitize_request_count(value), expected) << (value ? std::to_string(*value) : "none");
    }
}

TEST(RequestCount, FromLegacyIntervalMinutes) {
    // A day's 1440 minutes are divided by the interval, rounded, then moved to the nearest offered
    // count. Rounding 22.5 up to 23 would give 25 instead of 20. 100000 minutes round to 0 checks,
    // which becomes 5. A missing interval gives 25, unlike the 10 for a missing request count.
    const std::vector<std::pair<std::optional<long long>, int>> cases = {
        {60, 25},  // 24 checks, nearest offered is 25
        {180, 10}, // 8 checks
        {15, 90},  // 96 checks
        {64, 20},  // 22.5 rounds to the even 22, then 20
        {192, 10}, // 7.5 rounds to the even 8, then 10
        {0, 90},   // counts as one minute
        {-5, 90},
        {100000, 5},
        {std::nullopt, 25},  // no number: 60 minutes
    };
    for (const auto& [minutes, expected] : cases) {
        EXPECT_EQ(legacy_interval_to_request_count(minutes), expected)
            << (minutes ? std::to_string(*minutes) : "none");
    }
}

}  // namespace
}  // namespace tevlo::checks
