/*
 * Turns a schedule profile into one concrete check time by drawing a random shift and then
 * applying a lower limit.
 */
#include "checks/check_planning.h"

#include <algorithm>

namespace tevlo::checks {

using namespace std::chrono;

CheckPlan plan_next_check(const ScheduleProfile& profile, local_seconds now, std::optional<local_seconds> last_request_at,
                          const RandomSource& random) {
    CheckPlan plan;
    plan.base = profile.next_run_after(now);
    const local_seconds previous = profile.previous_run_before(plan.base);
    const local_seconds following = profile.next_run_after(plan.base);
    // With planned times 10:00, 12:00 (base) and 13:00 the gaps are 7200 and 3600 seconds, so the
    // shift stays within 1800.
    const long long previous_gap = std::max<long long>(1, (plan.base - previous).count());
    const long long following_gap = std::max<long long>(1, (following - plan.base).count());
    plan.half_window_seconds = std::max<long long>(1, std::min(previous_gap, following_gap) / 2);
    plan.jitter_seconds = random(-plan.half_window_seconds, plan.half_window_seconds);
    plan.target = plan.base + seconds(plan.jitter_seconds);

    // A negative shift can put the target before `now`; this moves it at least a second ahead.
    local_seconds earliest = now + seconds(1);
    if (last_request_at) {
        earliest = std::max(earliest, *last_request_at + seconds(plan.half_window_seconds));
    }
    plan.target = std::max(plan.target, earliest);
    return plan;
}

}  // namespace tevlo::checks
