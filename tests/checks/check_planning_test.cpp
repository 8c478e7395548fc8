/*
 * Tests plan_next_check with a profile loaded from a JSON file and a fixed draw instead of chance.
 * The planner picks the next scheduled time as base, draws an offset within half the narrower
 * neighbouring gap, and raises a target that would come too early.
 */
#include "checks/check_planning.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tevlo::checks {
namespace {

using namespace std::chrono;

local_seconds at(int hour, int minute, int second = 0) {
    return local_days{year{2026} / December / 15} + hours{hour} + minutes{minute} + seconds{second};
}

class PlanningTest : public ::testing::Test {
protected:
    testing::TempHome home;

    // Gives all eight keys the same times, so weekday and holiday do not matter. The temporary
    // stream closes at the end of its statement, so the file is complete before it is loaded.
    std::shared_ptr<const ScheduleProfile> profile(const std::string& times) {
        std::string schedules;
        for (const char* day : {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag",
                                "Feiertag"}) {
            schedules += std::string(schedules.empty() ? "" : ", ") + "\"" + day + "\": {\"times\": [" + times + "]}";
        }
        std::ofstream(home.path() / "request_schedule_10.json") << "{\"schedules\": {" << schedules << "}}";
        return load_schedule_profile(home.path(), 10);
    }
};

TEST_F(PlanningTest, TheJitterStaysInHalfTheGapAndAfterTheLastCheck) {
    const auto three_checks = profile(R"("08:00", "10:00", "12:00")");
    struct Case {
        long long drawn;
        std::optional<local_seconds> last_request;
        local_seconds target;
    };
    // Half the two-hour gap is 3600 s. A draw of -3600 means 09:00; a last check at 08:20 raises
    // that to 09:20, half a window later, and without one it becomes 09:05:01, a second from now.
    const std::vector<Case> cases = {
        {0, at(8, 20), at(10, 0)},
        {3600, at(8, 20), at(11, 0)},
        {-3600, at(8, 20), at(9, 20)},  // the earliest allowed after the last check
        {-3600, std::nullopt, at(9, 5, 1)},
        {-300, at(8, 20), at(9, 55)},
    };
    for (const Case& c : cases) {
        long long low = 0;
        long long high = 0;
        const RandomSource fixed = [&](long long from, long long to) {
            low = from;
            high = to;
            return c.drawn;
        };
        const CheckPlan plan = plan_next_check(*three_checks, at(9, 5), c.last_request, fixed);
        EXPECT_EQ(plan.base, at(10, 0));
        EXPECT_EQ(plan.half_window_seconds, 3600);
        EXPECT_EQ(low, -3600);
        EXPECT_EQ(high, 3600);
        EXPECT_EQ(plan.jitter_seconds, c.drawn);
        EXPECT_EQ(plan.target, c.target) << c.drawn;
    }
}

TEST_F(PlanningTest, TheNarrowerGapSetsTheWindow) {
    // Around 08:10 the gaps are 10 minutes and 3 h 50 min. Half the smaller is 300 s, so the
    // lowest draw gives 08:05.
    const auto uneven = profile(R"("08:00", "08:10", "12:00")");
    const RandomSource lowest = [](long long from, long long) { return from; };
    // Just before 08:00 the planned time within a second is skipped.
    const CheckPlan plan = plan_next_check(*uneven, at(7, 59, 59), std::nullopt, lowest);
    EXPECT_EQ(plan.base, at(8, 10));
    EXPECT_EQ(plan.half_window_seconds, 300);
    EXPECT_EQ(plan.target, at(8, 5));
}

}  // namespace
}  // namespace tevlo::checks
