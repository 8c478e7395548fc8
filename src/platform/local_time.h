#pragma once

#include <ctime>

namespace tevlo::platform {

// The calendar fields of a moment in the user's time zone (thread-safe).
std::tm local_calendar(std::time_t moment);

}  // namespace tevlo::platform
