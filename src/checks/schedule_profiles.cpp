#include "checks/schedule_profiles.h"

#include "core/app_metadata.h"

#include <algorithm>
#include <cstdlib>

namespace tevlo::checks {

const std::array<int, 18>& request_options() { return app::REQUESTS_PER_DAY_OPTIONS; }

int sanitize_request_count(std::optional<long long> value) {
    if (!value) {
        return app::DEFAULT_REQUESTS_PER_DAY;
    }
    const auto& options = request_options();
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
    if (twice_remainder > interval || (twice_remainder == interval && count % 2 == 1)) {
        ++count;
    }
    return sanitize_request_count(std::max(1LL, count));
}

}  // namespace tevlo::checks
