#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tevlo::checks {

// The offered numbers of checks per day (5, 10, ..., 90).
const std::array<int, 18>& request_options();

// An offered number stays; any other whole number becomes the nearest offered
// one, the smaller on a tie; no whole number at all (nullopt) gives 10.
int sanitize_request_count(std::optional<long long> value);

// Checks per day from the minutes between checks of older versions: 1440 divided
// by the minutes (at least 1), rounded half to even, at least 1, then corrected.
// No whole number at all (nullopt) counts as 60 minutes.
int legacy_interval_to_request_count(std::optional<long long> minutes);

// Day type names: the weekday (Monday = 0 ... Sunday = 6), or the holiday name.
inline constexpr std::array<std::string_view, 7> WEEKDAY_NAMES = {
    "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag",
};
inline constexpr std::string_view HOLIDAY_DAY_TYPE = "Feiertag";

// Moments are local wall-clock times without a zone; a time of day is the
// distance from midnight, 0 s to 23:59:59.
using TimeOfDay = std::chrono::seconds;
using DayTypeTimes = std::vector<std::pair<std::string, std::vector<TimeOfDay>>>;

// A missing or unreadable profile file, an invalid JSON text or an invalid time.
class ScheduleProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One profile file: for each day type, the check times in file order (which
// the searches rely on being ascending).
class ScheduleProfile {
public:
    ScheduleProfile(int requests_per_day, std::vector<std::string> day_type_order, DayTypeTimes times_by_day_type);

    int requests_per_day() const { return requests_per_day_; }
    const std::vector<std::string>& day_type_order() const { return day_type_order_; }
    // Day types in file order.
    const DayTypeTimes& times_by_day_type() const { return times_by_day_type_; }

    // Empty when the profile lists nothing for the date's day type.
    const std::vector<TimeOfDay>& times_for_date(std::chrono::year_month_day date) const;
    // The first planned time more than one second after `moment`, searching
    // eight days; else `moment` plus 1 s plus two hours.
    std::chrono::local_seconds next_run_after(std::chrono::local_seconds moment) const;
    // The mirror image: the last planned time more than one second before
    // `moment`; else `moment` minus 1 s minus two hours.
    std::chrono::local_seconds previous_run_before(std::chrono::local_seconds moment) const;

private:
    int requests_per_day_;
    std::vector<std::string> day_type_order_;
    DayTypeTimes times_by_day_type_;
};

// "request_schedule_{n}.json" in `schedule_dir`. Successful loads are kept for
// the run (the 128 most recently used folder and number pairs), so a file
// changed later is not read again; failures are not kept. Members missing or of
// another type count as absent; throws ScheduleProfileError when the file is
// missing or unreadable, is no JSON object, or holds an invalid time.
std::shared_ptr<const ScheduleProfile> load_schedule_profile(const std::filesystem::path& schedule_dir,
                                                             int requests_per_day);

// "Feiertag" on a Schleswig-Holstein holiday, else the weekday name.
std::string_view day_type_for_date(std::chrono::year_month_day date);

// Anonymous Gregorian computation.
std::chrono::year_month_day easter_sunday(int year);
// Remembered for the 32 most recently asked years.
std::set<std::chrono::year_month_day> schleswig_holstein_holidays(int year);
bool is_schleswig_holstein_holiday(std::chrono::year_month_day date);

}  // namespace tevlo::checks
