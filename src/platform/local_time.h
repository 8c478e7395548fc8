#pragma once

#include <ctime>

namespace tevlo::platform {

// The calendar fields of a moment in the user's time zone (thread-safe).
std::tm local_calendar(std::time_t moment);

// The moment that the calendar fields (year to second) name in the user's time
// zone. A time the clocks skip in spring counts as the moment after the
// change; in the hour that repeats in autumn it is one of the two.
std::time_t local_moment(const std::tm& fields);

}  // namespace tevlo::platform
