/*
 * Drives the blinker and the reminder series with hand-moved timers, so hours of reminders run
 * without waiting. The reminder fixture ties the timers to a fake clock and feeds the series
 * through callbacks that read its own flags. The announcer is the exception: it speaks through a
 * fake engine, and the test really waits for it to finish.
 */
#include "notify/announcer.h"
#include "notify/blinker.h"
#include "notify/reminder_series.h"
#include "support/fake_speech.h"
#include "support/fake_timers.h"
#include "support/log_tail.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tevlo::notify {
namespace {

using namespace std::chrono;

const core::LocalDateTime START = local_days{year{2026} / December / 15} + hours(9);

// The second set_blinking(true) at 500 ms must not restart the 700 ms interval. The phase
// therefore changes at 700, 1400 and 2100 ms, giving off, on, off; a restarted interval would
// first change at 1200 ms.
TEST(Blinker, AlternatesWhileBlinkingKeepsItsRhythmAndStopsOnTheStateColour) {
    testing::ManualTimerService timers;
    std::vector<bool> phases;
    Blinker blinker(timers, 700, [&] { phases.push_back(blinker.phase_on()); });
    blinker.set_blinking(true);
    EXPECT_TRUE(blinker.phase_on()) << "the state colour comes first";
    timers.advance(500);
    blinker.set_blinking(true);  // a refresh in between
    timers.advance(200);
    timers.advance(1400);
    EXPECT_EQ(phases, (std::vector<bool>{false, true, false}));
    blinker.set_blinking(false);
    EXPECT_TRUE(blinker.phase_on());
    EXPECT_FALSE(blinker.running());
    EXPECT_TRUE(timers.pending_delays().empty());
}

class ReminderSeriesTest : public ::testing::Test {
protected:
    // Handed to the timer service below, so advancing the timers also moves the time from which
    // reminded_at is computed.
    testing::FakeClock clock{START};
    testing::ManualTimerService timers{&clock};
    bool unread = true;
    bool sound_on = true;
    std::vector<double> reminded_at;
    // Declared last because it is built from the members above and its callbacks read them through
    // this. The flags are read at call time, so a test can flip them later.
    ReminderSeries series{timers, clock, [this] { return unread; }, [this] { return sound_on; },
                          [this] { reminded_at.push_back(duration<double>(clock.now() - START).count()); }};

    // Jumps from one due timer to the next. The loop ends only once the series stops queueing.
    void run_until_silent() {
        while (const auto pending = series.pending()) timers.advance(*timers.delay_of(*pending));
    }
};

// Pauses are 30, 45, 67.5 seconds and so on, and the list holds their running sums. A thirteenth
// reminder would come at about 11617 s, past the limit of 10800 s.
TEST_F(ReminderSeriesTest, PausesGrowByHalfUntilThreeHoursHavePassed) {
    series.queue_if_needed(true);
    run_until_silent();
    const std::vector<double> expected = {30,     75,     142.5,  243.75, 395.6,  623.4,
                                          965.2,  1477.7, 2246.6, 3399.9, 5129.9, 7724.8};
    ASSERT_EQ(reminded_at.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(reminded_at[i], expected[i], 0.06) << i;
    EXPECT_TRUE(series.suppressed()) << "ended after three hours";
    series.queue_if_needed(false);
    EXPECT_FALSE(series.pending()) << "silent until new entries";
    series.queue_if_needed(true);
    EXPECT_EQ(timers.delay_of(*series.pending()), 30000) << "new entries start afresh";
}

TEST_F(ReminderSeriesTest, TheUserReactionEndsItAndNothingLeftToRemindResetsIt) {
    const testing::LogTail log;
    series.queue_if_needed(true);
    timers.advance(30000);
    series.suppress_on_user_action();
    EXPECT_FALSE(series.pending());
    EXPECT_TRUE(log.logged("INFO", "Sound-Erinnerung beendet | grund=anwenderaktion"));
    series.queue_if_needed(false);
    EXPECT_FALSE(series.pending()) << "a refresh does not undo the reaction";

    unread = false;
    series.queue_if_needed(false);
    EXPECT_FALSE(series.suppressed()) << "with nothing unread the next entries are reminded again";
    EXPECT_EQ(series.delay_seconds(), 30.0);
    unread = true;
    sound_on = false;
    series.queue_if_needed(true);
    EXPECT_FALSE(series.pending()) << "no reminder with sound off";
}

TEST(Announcer, SpeaksInTurnAndTellsWhenItIsQuiet) {
    auto speech = std::make_shared<testing::FakeSpeechEngine>();
    speech->duration = milliseconds(20);
    Announcer announcer(speech);
    for (const char* text : {"eins", "zwei", "drei"}) announcer.speak_async(text);
    announcer.wait_until_quiet();
    EXPECT_EQ(announcer.started(), 3);
    EXPECT_EQ(speech->attempts().size(), 3U) << "all three ended before quiet was reported";
}

}  // namespace
}  // namespace tevlo::notify
