/*
 * Converts between real moments and local wall-clock time. The C calendar fields hold whole
 * seconds only, so both directions set the milliseconds aside and add them back at the end.
 */
#include "core/ui_timers.h"

#include "platform/local_time.h"

#include <ctime>

namespace tevlo::core {

using namespace std::chrono;

LocalDateTime local_time_of(RealTime moment) {
    // Rounding down keeps the remainder from going negative: 250 ms before the epoch becomes
    // second -1 plus 750 ms.
    const auto whole = floor<seconds>(moment);
    const std::tm parts = platform::local_calendar(system_clock::to_time_t(whole));
    // std::tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2.
    const auto day = local_days{year{parts.tm_year + 1900} / (parts.tm_mon + 1) / parts.tm_mday};
    return day + hours{parts.tm_hour} + minutes{parts.tm_min} + seconds{parts.tm_sec} + (moment - whole);
}

RealTime real_time_of(LocalDateTime local) {
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(local - day)};
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.tm_hour = static_cast<int>(time.hours().count());
    fields.tm_min = static_cast<int>(time.minutes().count());
    fields.tm_sec = static_cast<int>(time.seconds().count());
    const auto whole = time_point_cast<milliseconds>(system_clock::from_time_t(platform::local_moment(fields)));
    return whole + (local - floor<seconds>(local));
}

LocalDateTime SystemClock::now() const {
    return local_time_of(real_now());
}

RealTime SystemClock::real_now() const {
    return floor<milliseconds>(system_clock::now());
}

}  // namespace tevlo::core
