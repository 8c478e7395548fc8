#include "core/ui_timers.h"

#include "platform/local_time.h"

#include <ctime>

namespace tevlo::app {

LocalDateTime SystemClock::now() const {
    using namespace std::chrono;
    const auto moment = system_clock::now();
    const std::time_t stamp = system_clock::to_time_t(moment);
    const std::tm parts = platform::local_calendar(stamp);
    const auto day = local_days{year{parts.tm_year + 1900} / (parts.tm_mon + 1) / parts.tm_mday};
    const auto within_second = duration_cast<milliseconds>(moment.time_since_epoch()) % 1000;
    return day + hours{parts.tm_hour} + minutes{parts.tm_min} + seconds{parts.tm_sec} + within_second;
}

}  // namespace tevlo::app
