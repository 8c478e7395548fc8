#pragma once

#include <array>
#include <optional>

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

}  // namespace tevlo::checks
