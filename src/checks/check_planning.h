#pragma once

#include "checks/schedule_profiles.h"

#include <chrono>
#include <functional>
#include <optional>

namespace tevlo::checks {

// A whole number drawn uniformly from [low, high], both ends included.
using RandomSource = std::function<long long(long long low, long long high)>;

struct CheckPlan {
    // The profile's next planned time.
    std::chrono::local_seconds base;
    std::chrono::local_seconds target;
    long long jitter_seconds = 0;
    long long half_window_seconds = 1;
};

// The next automatic check: the profile's next planned time after `now`,
// shifted at random by up to half the distance to its neighbouring planned
// times, and never sooner than that half distance after the last check's start.
CheckPlan plan_next_check(const ScheduleProfile& profile, std::chrono::local_seconds now,
                          std::optional<std::chrono::local_seconds> last_request_at, const RandomSource& random);

}  // namespace tevlo::checks
