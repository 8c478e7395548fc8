#include "checks/schedule_profiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevlo::checks {
namespace {

TEST(RequestCount, NearestOfferedValue) {
    const std::vector<std::pair<std::optional<long long>, int>> cases = {
        {5, 5},   {10, 10}, {12, 10}, {13, 15},  {7, 5},     {8, 10},          {0, 5},
        {-3, 5},  {95, 90}, {1000, 90}, {90, 90}, {std::nullopt, 10}, {4294967295LL, 90},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(sanitize_request_count(value), expected) << (value ? std::to_string(*value) : "none");
    }
}

TEST(RequestCount, FromLegacyIntervalMinutes) {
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
