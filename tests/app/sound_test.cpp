/*
 * Checks the spoken announcements and the repeating sound reminder with a fake speech engine and
 * timers moved by hand. A test puts unread articles into the live settings, then lets time pass or
 * acts as the user, and looks at whether a reminder step is still pending. Speaking runs on a
 * thread apart from the caller, so tests wait for a number of attempts or for quiet before they
 * count. Where an article is changed directly, refresh_visual_state follows, since that is where
 * the reminder takes note of it.
 */
#include "support/app_fixture.h"
#include "support/text_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace tevlo::app {
namespace {

using platform::AlertSound;

class SoundTest : public AppTest {
protected:
    // Built while the fixture is constructed, after the base class and its fakes. Tests therefore
    // change settings in the running app, not ahead of its start.
    std::unique_ptr<TevloNewsWatcherApp> app = make_app();

    // What a check that found new articles does.
    void new_articles_found() {
        // The article's number is the present count plus one, so calling this again adds a
        // different article instead of a duplicate.
        AppProbe(*app).settings().entries.articles.push_back(unread_article(static_cast<int>(AppProbe(*app).settings().entries.articles.size()) + 1));
        AppProbe(*app).announce_new_items_async(1, 0, 0);
        AppProbe(*app).queue_sound_reminder_if_needed(true);
        AppProbe(*app).refresh_visual_state();
    }
    // The pending reminder step in milliseconds.
    std::optional<long long> reminder_delay() const {
        const auto pending = AppProbe(*app).reminder().pending();
        if (!pending) return std::nullopt;
        return timers->delay_of(*pending);
    }
    // Cuts each line at the message, dropping time, level and thread, so whole lists can be
    // compared. Without matches the list is empty, so calling back() on it needs at least one
    // logged reminder line.
    std::vector<std::string> reminder_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : testing::lines_of(log.text())) {
            const auto at = line.find("Sound-Erinnerung ");
            if (at != std::string::npos) lines.push_back(line.substr(at));
        }
        return lines;
    }
    // `path` names the menu entries from the outside in, and its last part is the item that is
    // triggered. The drain runs the command before the caller looks at the result.
    void choose(const std::vector<std::string>& path) {
        QAction* chosen = find_action(AppProbe(*app).tray().menu(), path);
        ASSERT_NE(chosen, nullptr) << path.back();
        chosen->trigger();
        AppProbe(*app).drain_ui_queue();
    }
};

// The pauses start at 30 s and grow by half: 30, 45, 67.5 and so on. The twelfth reminder falls at
// 7724.8 s. The next pause of about 3892.4 s would lead to 11617 s, beyond the three hours of
// 10800 s, so that step ends the series instead of speaking.
TEST_F(SoundTest, NewEntriesAreRemindedWithGrowingPausesForThreeHours) {
    // The reminder does not ask whether checks are on; switched off, the icon
    // does not blink through the three hours.
    AppProbe(*app).settings().is_active = false;
    new_articles_found();
    std::vector<double> reminded_at;
    long long elapsed_ms = 0;
    while (const auto delay = reminder_delay()) {
        timers->advance(*delay);
        elapsed_ms += *delay;
        // A step counts as a reminder if another one is planned after it. The last step plans
        // none, so its time goes into elapsed_ms but not into the list.
        if (reminder_delay()) reminded_at.push_back(static_cast<double>(elapsed_ms) / 1000.0);
    }
    const std::vector<double> expected = {30,     75,     142.5,  243.75, 395.6,  623.4,
                                          965.2,  1477.7, 2246.6, 3399.9, 5129.9, 7724.8};
    ASSERT_EQ(reminded_at.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The expected times are rounded to one decimal, for example 395.625 to 395.6, and the
        // tolerance covers that rounding.
        EXPECT_NEAR(reminded_at[i], expected[i], 0.06) << i;
    }
    EXPECT_NEAR(static_cast<double>(elapsed_ms) / 1000.0, 11617, 1) << "the step that ends the series";

    std::vector<std::string> lines;
    // The logged pauses are rounded too. The fourth is 101.25 and appears as 101.2.
    for (const char* pause : {"30.0", "45.0", "67.5", "101.2", "151.9", "227.8", "341.7", "512.6", "768.9", "1153.3",
                              "1730.0", "2594.9"}) {
        lines.push_back(std::string("Sound-Erinnerung ausgelöst | abstand_s=") + pause);
    }
    lines.push_back("Sound-Erinnerung beendet | grund=maximaldauer");
    EXPECT_EQ(reminder_lines(), lines);
    // The timers have run out long before the speaking thread has caught up. The wait comes first,
    // then the exact count shows that there is no fourteenth attempt.
    ASSERT_TRUE(speech->wait_for_attempts(13));
    EXPECT_EQ(speech->attempts().size(), 13U) << "the first announcement and twelve reminders";

    AppProbe(*app).refresh_visual_state();
    EXPECT_FALSE(reminder_delay()) << "silent after the end although entries stay unread";
    new_articles_found();
    EXPECT_EQ(reminder_delay(), 30000) << "the next new entries start a new series";
}

TEST_F(SoundTest, OrdinaryMenuChoicesEndTheSeriesButTheNumberSubMenusDoNot) {
    new_articles_found();
    // 30 s plus 45 s, the first two pauses.
    timers->advance(75000);  // two reminders
    choose({"Abfragen pro Tag", "15 Abfragen pro Tag"});
    choose({"Anzahl Einträge", "50 Einträge"});
    EXPECT_TRUE(reminder_delay()) << "the two number sub-menus leave the series running";

    choose({"Protokoll anzeigen"});
    EXPECT_FALSE(reminder_delay());
    EXPECT_EQ(reminder_lines().back(), "Sound-Erinnerung beendet | grund=anwenderaktion");
    EXPECT_TRUE(log.logged("INFO", "Protokollfenster geöffnet")) << "and the command itself ran";

    AppProbe(*app).settings().entries.articles.front().read = true;  // reading some entries does not restart it
    AppProbe(*app).refresh_visual_state();
    // Ten minutes would be enough for several reminders of a restarted series. The three lines
    // that remain are two reminders and the end.
    timers->advance(600000);
    EXPECT_EQ(reminder_lines().size(), 3U);

    new_articles_found();
    EXPECT_EQ(reminder_delay(), 30000);
    // Stands for a plain click on the tray icon, which counts as a user action just like a choice
    // in the menu.
    emit AppProbe(*app).tray().system_icon().activated(QSystemTrayIcon::Trigger);  // the default item
    AppProbe(*app).drain_ui_queue();
    EXPECT_FALSE(reminder_delay());
}

TEST_F(SoundTest, SwitchingSoundSpeaksTheSampleAndEndsTheSeriesUntilNewEntries) {
    new_articles_found();
    choose({"Sound bei neuen Einträgen"});
    EXPECT_FALSE(AppProbe(*app).settings().sound_enabled);
    EXPECT_FALSE(reminder_delay());
    EXPECT_FALSE(AppProbe(*app).reminder().suppressed()) << "sound off clears the flag";

    choose({"Sound bei neuen Einträgen"});
    EXPECT_TRUE(AppProbe(*app).settings().sound_enabled);
    EXPECT_FALSE(reminder_delay()) << "the switch itself is the user's reaction";
    // The three attempts are the announcement of the article, the sample on switching off and the
    // sample on switching on. The wait must come before the list is indexed.
    ASSERT_TRUE(speech->wait_for_attempts(3));
    const auto attempts = speech->attempts();
    EXPECT_EQ(attempts.front(), "Neue Nachrichten auf Tevlo News");
    EXPECT_EQ(attempts[1], "Neue Einträge auf Tevlo News") << "the sample also when switching off";
    EXPECT_EQ(attempts[2], "Neue Einträge auf Tevlo News");

    new_articles_found();
    EXPECT_EQ(reminder_delay(), 30000);
}

TEST_F(SoundTest, OpeningTheWindowEndsTheSeriesAndAllUnreadAgainRestartsIt) {
    new_articles_found();
    timers->advance(75000);
    app->show_headlines_window();
    EXPECT_FALSE(reminder_delay());
    EXPECT_EQ(reminder_lines().back(), "Sound-Erinnerung beendet | grund=anwenderaktion");

    // Everything has to be read first, so that marking it unread is a real change that brings back
    // news and starts a fresh series at 30 s.
    app->mark_all_articles_read();
    app->mark_all_articles_unread();
    EXPECT_EQ(reminder_delay(), 30000);
    // Kept as a mark as well: the last check of this test searches from text.size() and so sees
    // just the lines written after this point.
    const std::string text = log.text();
    EXPECT_LT(text.find("Lesezustand aller Eintraege geaendert | gelesen=False"),
              text.find("Neue Meldungen erneut aktiviert | grund=alles_auf_neu"));
    ASSERT_TRUE(speech->wait_for_attempts(4)) << "the first, two reminders and the reactivation";

    app->mark_all_articles_read();
    EXPECT_FALSE(reminder_delay());
    AppProbe(*app).settings().sound_enabled = false;
    app->mark_all_articles_unread();
    EXPECT_FALSE(reminder_delay());
    // Something that must not happen cannot be waited for by count. Once the announcer is quiet, a
    // wrongly queued fifth attempt would be in the list.
    AppProbe(*app).announcer().wait_until_quiet();
    EXPECT_EQ(speech->attempts().size(), 4U) << "nothing announced with sound off";
    EXPECT_EQ(log.text().find("erneut aktiviert", text.size()), std::string::npos);
}

TEST_F(SoundTest, ReadingTheLastUnreadEntryStopsTheReminder) {
    new_articles_found();
    timers->advance(30000);
    AppProbe(*app).settings().entries.articles.front().read = true;
    AppProbe(*app).refresh_visual_state();
    EXPECT_FALSE(reminder_delay());
    // After one reminder the next pause would have been 45 s. Stopping puts it back to 30 s and
    // clears the start time, so a later series begins from the beginning.
    EXPECT_EQ(AppProbe(*app).reminder().delay_seconds(), 30.0);
    EXPECT_FALSE(AppProbe(*app).reminder().running_since_start());
}

TEST_F(SoundTest, UnreadEntriesRestoredAtStartAreRemindedAfterThirtySeconds) {
    AppProbe(*app).settings().entries.articles.push_back(unread_article(1));
    // Quitting stores the entries. It has to come before make_app, because the new app is built
    // and loads its settings before the assignment destroys the old one.
    app->quit_app();
    app = make_app();
    EXPECT_EQ(reminder_delay(), 30000);
    timers->advance(30000);
    EXPECT_EQ(reminder_lines(), std::vector<std::string>{"Sound-Erinnerung ausgelöst | abstand_s=30.0"});
}

TEST_F(SoundTest, AnnouncementsNeverOverlap) {
    // Each text takes 80 ms to speak, so three in a row need at least 240 ms. Queuing all three in
    // less than one duration shows that the caller did not wait.
    speech->duration = std::chrono::milliseconds(80);
    const auto before = std::chrono::steady_clock::now();
    for (const char* text : {"eins", "zwei", "drei"}) AppProbe(*app).announce_text_async(text);
    EXPECT_LT(std::chrono::steady_clock::now() - before, speech->duration) << "the caller never waits for speech";
    ASSERT_TRUE(speech->wait_for_attempts(3));
    auto spoken = speech->spoken();
    // Sorted by start time, so comparing neighbours is enough: if none begins before its
    // predecessor has ended, no two overlap.
    std::sort(spoken.begin(), spoken.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    for (std::size_t i = 1; i < spoken.size(); ++i) {
        EXPECT_GE(spoken[i].start, spoken[i - 1].end) << spoken[i].text << " began while " << spoken[i - 1].text;
    }
}

TEST_F(SoundTest, FailedSpeechIsLoggedOnceAndTheFirstWorkingAlertSounds) {
    // The alerts are tried in the order asterisk, exclamation, plain until one works. `played`
    // lists the tried ones including those that failed, so with the first failing it holds two,
    // and with all failing three.
    struct Case {
        std::vector<bool> failing_alerts;
        std::vector<AlertSound> played;
    };
    const std::vector<Case> cases = {
        {{false, false, false}, {AlertSound::asterisk}},
        {{true, false, false}, {AlertSound::asterisk, AlertSound::exclamation}},
        {{true, true, true}, {AlertSound::asterisk, AlertSound::exclamation, AlertSound::plain}},
    };
    for (const Case& c : cases) {
        const testing::LogTail case_log;
        // A fresh engine for each row, set up before make_app, so the counts start at zero and the
        // new app speaks through this one.
        speech = std::make_shared<testing::FakeSpeechEngine>();
        speech->failure = "SAPI.SpVoice nicht verfuegbar: 0x800401F3";
        speech->failing_alerts = c.failing_alerts;
        auto quiet = make_app();
        AppProbe(*quiet).announce_text_async("Neue Nachrichten auf Tevlo News");
        AppProbe(*quiet).announcer().wait_until_quiet();
        EXPECT_EQ(speech->alerts(), c.played);
        const std::string text = case_log.text();
        // The thread name in the record shows that the failure was logged by the speaking thread
        // and not by MainThread.
        const std::string warning = " | WARNING | Thread-";
        EXPECT_NE(text.find("Sprachausgabe fehlgeschlagen | fehler=SAPI.SpVoice nicht verfuegbar: 0x800401F3\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("Sprachausgabe fehlgeschlagen"), text.rfind("Sprachausgabe fehlgeschlagen")) << "once";
        EXPECT_NE(text.find(warning), std::string::npos);
    }
}

}  // namespace
}  // namespace tevlo::app
