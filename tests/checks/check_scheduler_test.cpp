/*
 * Drives CheckScheduler through simulated time and counts how often its due callback runs. A check
 * is planned from a profile on disk, a fixed interval or a retry delay; then the manual timers are
 * advanced, which moves the shared fake clock along, to see when it comes due. Moving the clock
 * alone, without the timers, imitates a suspend or a clock set by hand. Pauses, clock changes and
 * missing profiles are covered the same way.
 */
#include "checks/check_scheduler.h"
#include "support/fake_timers.h"
#include "support/log_tail.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace tevlo::checks {
namespace {

using namespace std::chrono;

// Tuesday, 15 December 2026, 09:05.
const core::LocalDateTime START = local_days{year{2026} / December / 15} + hours(9) + minutes(5);

// Every day the same checks: 08:00, 10:00 and 12:00.
void write_profile(const std::filesystem::path& folder, int requests_per_day) {
    std::string days;
    for (const char* day : {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag",
                            "Feiertag"}) {
        days += std::string(days.empty() ? "" : ", ") + "\"" + day + "\": {\"times\": [\"08:00\", \"10:00\", \"12:00\"]}";
    }
    std::ofstream(folder / ("request_schedule_" + std::to_string(requests_per_day) + ".json"))
        << "{\"requests_per_day\": " << requests_per_day << ", \"schedules\": {" << days << "}}";
}

// The member order matters: timers refers to clock, and scheduler takes both along with callbacks
// that read drawn and raise due. With drawn left at 0 a check is planned without jitter.
class CheckSchedulerTest : public ::testing::Test {
protected:
    testing::TempHome folder;
    testing::FakeClock clock{START};
    testing::ManualTimerService timers{&clock};
    long long drawn = 0;
    int due = 0;
    CheckScheduler scheduler{timers, clock, [this](long long, long long) { return drawn; }, folder.path(),
                             [this] { ++due; }};

    // How far off the planned check is, in real time.
    long long due_in_ms() const { return (scheduler.due().value() - clock.real_now()).count(); }
};

TEST_F(CheckSchedulerTest, PlansThePlannedTimeWithItsJitterAndRunsTheCheckWhenDue) {
    write_profile(folder.path(), 10);
    const testing::LogTail log;
    // 10:00 is 3300 s away; 90 s less leaves 3210 s, which is 09:58:30.
    drawn = -90;
    scheduler.plan_next(10);
    EXPECT_EQ(due_in_ms(), (55 * 60 - 90) * 1000LL) << "10:00 less 90 s";
    EXPECT_EQ(timers.pending_delays(), std::vector<long long>{60000}) << "the clock is read every minute";
    EXPECT_TRUE(log.logged("INFO", "Nächste Abfrage geplant | basis=2026-12-15T10:00:00 | jitter=-90s | "
                                   "ziel=2026-12-15T09:58:30 | profil=10 | halbfenster=3600s"));
    timers.advance(55 * 60 * 1000LL);
    EXPECT_EQ(due, 1);
    EXPECT_FALSE(scheduler.pending());

    // Planning twice must replace the timer rather than add one, or the check would run twice.
    scheduler.plan_first();
    scheduler.plan_first();
    EXPECT_EQ(timers.pending_delays(), std::vector<long long>{1000}) << "one timer at a time";
    scheduler.cancel();
    EXPECT_TRUE(timers.pending_delays().empty());
}

TEST_F(CheckSchedulerTest, AFixedIntervalPlansEveryCheckThatFarAheadWithoutAProfileButKeepsAPause) {
    const testing::LogTail log;
    scheduler.set_fixed_interval(std::chrono::seconds(20));
    scheduler.plan_next(10);  // no profile in the folder: none is read
    EXPECT_EQ(due_in_ms(), 20000);
    EXPECT_TRUE(log.logged("INFO", "Nächste Abfrage geplant | ziel=2026-12-15T09:05:20 | festes_intervall=20s"));
    timers.advance(20000);
    EXPECT_EQ(due, 1);

    // It is 09:05:20 by now. The interval alone would give 09:05:40, but the pause lasts until
    // 09:10:20, and the later time wins.
    scheduler.hold_off(std::chrono::minutes(5));
    scheduler.plan_next(10);
    EXPECT_EQ(due_in_ms(), 5 * 60 * 1000LL) << "the site's pause still holds";
}

TEST_F(CheckSchedulerTest, APauseTheSiteAskedForMovesTheNextCheckAtMostADay) {
    write_profile(folder.path(), 10);
    const testing::LogTail log;
    const struct {
        seconds wait;
        long long delay_ms;
    } cases[] = {
        {seconds(600), 55 * 60 * 1000LL},             // the planned 10:00 is later anyway
        {hours(2), 2 * 3600 * 1000LL},                 // 11:05 instead of 10:00
        {days(3), 24 * 3600 * 1000LL},                 // capped at a day
    };
    // The clock stays at 09:05 throughout and each wait is longer than the one before, so a pause
    // left from an earlier case cannot decide a later one. Three days are cut to 09:05 on the
    // 16th.
    for (const auto& c : cases) {
        scheduler.hold_off(c.wait);
        scheduler.plan_next(10);
        EXPECT_EQ(due_in_ms(), c.delay_ms) << c.wait.count();
    }
    EXPECT_TRUE(log.logged("INFO", "Nächste Abfrage verschoben | grund=Retry-After | ziel=2026-12-15T11:05:00"));
    scheduler.check_started();
    scheduler.check_finished();
    scheduler.plan_next(10);
    EXPECT_LT(due_in_ms(), 24 * 3600 * 1000LL) << "a started check ends the pause";
}

// 08:00 the next morning, planned at 22:00 the evening before the clocks change.
TEST(CheckSchedulerClock, ACheckLandsOnItsWallClockTimeAcrossAChangeOfTheClocks) {
    const struct {
        std::string_view name;
        core::LocalDateTime evening;
        hours real_wait;
    } cases[] = {
        {"spring, an hour short", local_days{year{2027} / March / 27} + hours(22), hours(9)},
        {"autumn, an hour more", local_days{year{2026} / October / 24} + hours(22), hours(11)},
    };
    // From 22:00 to 08:00 the wall clock shows ten hours, but nine pass in spring and eleven in
    // autumn, given a local zone that changes on those nights. Stopping one second short shows
    // that the check does not come early.
    for (const auto& c : cases) {
        testing::TempHome folder;
        write_profile(folder.path(), 10);
        testing::FakeClock clock{c.evening, testing::FakeClock::Zone::local};
        testing::ManualTimerService timers{&clock};
        int due = 0;
        CheckScheduler scheduler{timers, clock, [](long long, long long) { return 0LL; }, folder.path(), [&due] { ++due; }};
        scheduler.plan_next(10);
        timers.advance(duration_cast<milliseconds>(c.real_wait - seconds(1)).count());
        EXPECT_EQ(due, 0) << c.name;
        timers.advance(1000);
        EXPECT_EQ(due, 1) << c.name;
        EXPECT_EQ(clock.now(), floor<days>(c.evening) + days(1) + hours(8)) << c.name;
    }
}

TEST_F(CheckSchedulerTest, ACheckWhoseTimePassedInASuspendRunsWithinAMinuteOfWaking) {
    write_profile(folder.path(), 10);
    const testing::LogTail log;
    scheduler.plan_next(10);  // 10:00, in 55 minutes
    // Ten minutes lead to 09:15, the jump to 17:15 and the next minute to 17:16. That is 7 h 16
    // min, or 26160 s, after 10:00.
    timers.advance(10 * 60 * 1000);
    clock.advance(hours(8));  // asleep: the timers stood still
    timers.advance(60 * 1000);
    EXPECT_EQ(due, 1);
    EXPECT_TRUE(log.logged("INFO", "Geplante Abfrage wird nachgeholt | verspätung=26160s"));

    scheduler.plan_next(10);  // 17:16 now, so 08:00 tomorrow
    // From 17:16 the wait until 08:00 is 14 h 44 min; from 15:16 it is 16 h 44 min. Counting only
    // elapsed time would run the check at 06:00.
    clock.advance(-hours(2));  // the clock set back by hand
    timers.advance(duration_cast<milliseconds>(hours(16) + minutes(44) - seconds(1)).count());
    EXPECT_EQ(due, 1) << "not before its wall-clock time";
    timers.advance(2 * 60 * 1000);
    EXPECT_EQ(due, 2);
}

TEST_F(CheckSchedulerTest, KeepsHalfAWindowAfterTheLastCheckStarted) {
    write_profile(folder.path(), 10);
    drawn = -3600;  // the earliest the jitter allows: 09:00, already past
    // A check may be planned while another is still running; check_running stays true until
    // check_finished.
    scheduler.check_started();
    EXPECT_TRUE(scheduler.check_running());
    scheduler.plan_next(10);
    EXPECT_GE(due_in_ms(), 1000) << "never in the past";
    scheduler.check_finished();
    EXPECT_FALSE(scheduler.check_running());
}

TEST_F(CheckSchedulerTest, FallsBackToTheDefaultProfileAndFailsWithoutAny) {
    EXPECT_THROW(scheduler.usable_request_count(35), ScheduleProfileError);
    EXPECT_THROW(scheduler.plan_next(35), ScheduleProfileError);
    // The retry needs no profile, so it can be planned even after plan_next has thrown.
    scheduler.plan_retry();
    EXPECT_EQ(due_in_ms(), 3'600'000) << "tried again in an hour";

    testing::TempHome with_default;  // loaded profiles are remembered per folder
    write_profile(with_default.path(), 10);
    scheduler.set_schedule_dir(with_default.path());
    EXPECT_EQ(scheduler.usable_request_count(35), 10);
    // The fallback must not stick: once a file for 35 lies in the same folder, the next call finds
    // it without set_schedule_dir being called again.
    write_profile(with_default.path(), 35);
    EXPECT_EQ(scheduler.usable_request_count(35), 35);
}

}  // namespace
}  // namespace tevlo::checks
