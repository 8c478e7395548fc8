/*
 * Runs the app object through whole situations: queued work, start, quitting, scheduling and
 * opening links. AppProbe reaches the inner parts, while the fixture supplies the timers, clock,
 * shell and settings file the tests steer or inspect. Results are read mainly from the log text,
 * the stored settings and the pending timers, so the exact German log lines are part of what is
 * checked. Tests that call start() must arrange for quitting first, because the call returns only
 * when the loop ends.
 */
#include "core/app_logging.h"
#include "core/paths.h"
#include "app/tevlo_news_watcher.h"
#include "text/dates.h"
#include "support/app_fixture.h"
#include "ui/headlines_window.h"
#include "ui/qt_user_prompts.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

namespace tevlo::app {
namespace {

using namespace std::chrono;
using testing::last_record;

// Four tasks wait before the start: one runs, one throws, one quits and one comes too late. The
// list holding exactly the first and third shows both that the failure did not end the drain and
// that quitting did.
TEST_F(AppTest, WorkQueuedBeforeStartRunsInTheFirstDrainAndAFailureDoesNotStopIt) {
    auto app = make_app();
    std::vector<std::string> ran;
    AppProbe(*app).queue_ui([&] { ran.push_back("vor dem Start"); });
    AppProbe(*app).queue_ui([] { throw std::runtime_error("kaputt"); });
    AppProbe(*app).queue_ui([&] {
        ran.push_back("danach");
        // Changed in memory only; the 45 found in the stored settings below can therefore only
        // come from the save on quitting.
        AppProbe(*app).settings().requests_per_day = 45;
        app->quit_app();
    });
    AppProbe(*app).queue_ui([&] { ran.push_back("nach dem Beenden eingereiht"); });
    app->start(false);

    EXPECT_EQ(ran, (std::vector<std::string>{"vor dem Start", "danach"})) << "what waits after quitting is dropped";
    const std::string text = log.text();
    EXPECT_NE(text.find(" | ERROR | MainThread | UI-Aufgabe fehlgeschlagen | fehler=kaputt\nAusnahme std::runtime_error: kaputt\n"),
              std::string::npos);
    EXPECT_EQ(last_record(text), " | INFO | MainThread | App beendet");
    EXPECT_EQ(stored("RequestsPerDay"), platform::RegValue::dword(45)) << "quitting saves the settings";
    bool ran_after_quitting = false;
    AppProbe(*app).queue_ui([&] { ran_after_quitting = true; });
    // Gives a wake-up that might still have been posted the chance to run before the flag is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran_after_quitting) << "nothing is drained after quitting";
}

TEST_F(AppTest, WorkQueuedByAnotherThreadWakesTheInterfaceThreadAndNothingTicksMeanwhile) {
    auto app = make_app();
    // Empties whatever construction queued, so the timer check that follows starts from an idle
    // queue.
    AppProbe(*app).drain_ui_queue();
    EXPECT_TRUE(timers->pending_delays().empty()) << "an empty queue keeps no timer";
    std::vector<int> ran;
    std::thread([&] {
        for (int task = 1; task <= 3; ++task) AppProbe(*app).queue_ui([&ran, task] { ran.push_back(task); });
    }).join();
    EXPECT_TRUE(ran.empty()) << "queued work runs on the interface thread only";
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(timers->pending_delays().empty());
}

TEST_F(AppTest, ConstructionLogsTheStartWithTheEffectiveSettings) {
    // Written before the app exists, because construction reads the settings. The 12 is not kept:
    // the effective value becomes 10, and the last check finds that 10 written back.
    platform::open_file_hive(hive_file, [](const std::string&) {})
        ->write_values(std::string(core::REGISTRY_APP_KEY), {{"SoundEnabled", platform::RegValue::dword(0)},
                                                      {"RequestsPerDay", platform::RegValue::dword(12)}});
    auto app = make_app();
    EXPECT_EQ(app->tray_state(), core::TrayState::active);
    EXPECT_EQ(app->tray_state_text(), "Aktiv: keine neuen Einträge");
    EXPECT_EQ(AppProbe(*app).effective_requests_per_day(), 10);
    EXPECT_NE(log.text().find(" | INFO | MainThread | App-Start | aktiv=True | autostart=True | sound=False | "
                              "abfragen_pro_tag=10\n"),
              std::string::npos);
    EXPECT_EQ(stored("RequestsPerDay"), platform::RegValue::dword(10));
}

TEST_F(AppTest, TheStartRemovesWhatSavesCutOffByAKillLeftBehind) {
    // As a kill a moment before this start leaves them.
    const std::vector<std::filesystem::path> leftovers = {
        core::_resolve_archive_path().string() + ".tmp-Ab3xYz",
        core::_resolve_entry_times_path().string() + ".tmp-Ab3xYz",
        core::_resolve_entry_times_path().string() + ".tmp-Zz9Qq1",
    };
    for (const auto& leftover : leftovers) std::ofstream(leftover) << "{\"version\": ";
    auto app = make_app();
    for (const auto& leftover : leftovers) EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
    // Each target file gets a log line with its own count: one leftover beside the archive, two
    // beside the entry times.
    EXPECT_TRUE(log.logged("INFO", "Verwaiste Zwischendateien entfernt | datei=" + core::_resolve_archive_path().string() +
                                       " | anzahl=1"));
    EXPECT_TRUE(log.logged("INFO", "Verwaiste Zwischendateien entfernt | datei=" +
                                       core::_resolve_entry_times_path().string() + " | anzahl=2"));
}

TEST_F(AppTest, QuittingEndsTheLoopEvenWhenTheSettingsCannotBeWritten) {
    auto app = make_app();
    // Done after construction, so that only the save on quitting meets the folder.
    std::filesystem::remove(hive_file);
    std::filesystem::create_directory(hive_file);  // a folder in its place cannot be replaced by a file
    AppProbe(*app).queue_ui([&] { app->quit_app(); });
    app->start(false);
    const std::string text = log.text();
    EXPECT_NE(text.find(" | ERROR | MainThread | Einstellungen konnten beim Beenden nicht gespeichert werden | fehler="),
              std::string::npos);
    // The failed save is logged as an error, yet the shutdown still runs through to its last
    // record.
    EXPECT_EQ(last_record(text), " | INFO | MainThread | App beendet");
}

TEST_F(AppTest, QuittingEndsTheLoopWithEveryWindowOpenAndAQuestionItDismissesCountsAsDeclined) {
    // Qt's own message box and file dialog, each waiting in a loop of its own
    // when "Beenden" arrives.
    ui::QtUserPrompts real;
    const struct {
        std::string name;
        std::function<bool()> ask;
    } dialogs[] = {
        {"Ja/Nein-Frage", [&] { return real.ask_yes_no("Soll das Archiv geleert werden?"); }},
        {"Dateidialog", [&] { return real.ask_save_path("Archiv exportieren", "archiv.json").has_value(); }},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        // A log view of its own for each dialog, so that "App beendet" from the first round cannot
        // satisfy the second.
        const testing::LogTail case_log;
        auto app = make_app();
        for (const notify::MenuCommand command :
             {notify::MenuCommand::show_headlines, notify::MenuCommand::update_center, notify::MenuCommand::setup_wizard, notify::MenuCommand::help,
              notify::MenuCommand::faq, notify::MenuCommand::release_notes, notify::MenuCommand::info, notify::MenuCommand::diagnostics,
              notify::MenuCommand::security, notify::MenuCommand::open_log}) {
            AppProbe(*app).choose({command});
        }
        // Stays empty if the dialog never returns an answer, which the comparison with false below
        // tells apart from a declined question.
        std::optional<bool> accepted;
        // The outer shot fires once the main loop runs. It queues the quit command before ask()
        // blocks, so the command is handled inside the dialog's own loop, two loops deep.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] { AppProbe(*app).choose({notify::MenuCommand::quit}); });
            accepted = dialog.ask();
        });
        bool gave_up = false;
        QTimer::singleShot(30000, [&] {
            gave_up = true;
            QCoreApplication::exit(1);
        });
        app->start(false);

        EXPECT_FALSE(gave_up) << "the main loop went on after \"Beenden\"";
        EXPECT_EQ(accepted, false);
        ASSERT_NE(AppProbe(*app).headlines_window(), nullptr);
        // Quitting leaves the window visible, which shows that the loop did not end merely because
        // the last window was closed.
        EXPECT_TRUE(AppProbe(*app).headlines_window()->isVisible()) << "the windows were open when quitting";
        const std::string text = case_log.text();
        EXPECT_EQ(last_record(text), " | INFO | MainThread | App beendet");
        app.reset();
    }
}

TEST_F(AppTest, TheCheckIntervalOfTheEnvironmentReplacesThePlanAndIsLoggedAtTheStart) {
    const struct {
        const char* value;
        std::string start_line;
        std::string plan_line;
    } cases[] = {
        {"20", "Fester Abfrageabstand statt Zeitplan (nur für Demo und Tests) | sekunden=20 | "
               "variable=TEVLO_CHECK_INTERVAL_SECONDS",
         "Nächste Abfrage geplant | ziel=2026-12-15T09:05:20 | festes_intervall=20s"},
        {"jede Minute", "Abfrageabstand ignoriert: ganze Sekunden von 5 bis 86400 erwartet | "
                        "variable=TEVLO_CHECK_INTERVAL_SECONDS | wert=jede Minute",
         "Nächste Abfrage geplant | basis="},
    };
    // The value 20 is accepted and gives a plan line with the fixed interval. The second value is
    // no number, so it is logged with a warning and the ordinary plan line, starting with its
    // basis, appears instead.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const testing::LogTail case_log;
        ::setenv(core::CHECK_INTERVAL_VARIABLE, c.value, 1);
        // The variable is set only around construction. The later planning still follows it, so
        // the value must have been taken over while the app was built.
        auto app = make_app();
        ::unsetenv(core::CHECK_INTERVAL_VARIABLE);
        EXPECT_TRUE(case_log.logged("WARNING", c.start_line));
        AppProbe(*app).schedule_next_check(false);
        EXPECT_NE(case_log.text().find(c.plan_line), std::string::npos);
        app.reset();
    }
    // The counterpart without the variable: neither the accepted nor the ignored interval may be
    // mentioned.
    const testing::LogTail unset_log;
    auto app = make_app();
    EXPECT_EQ(unset_log.text().find("Abfrageabstand"), std::string::npos) << "without the variable nothing changes";
}

TEST_F(AppTest, OnlyWebAddressesReachTheBrowser) {
    auto app = make_app();
    for (const std::string url : {"javascript:alert(1)", "file:///etc/passwd", "tevlo:kaputt", ""}) {
        AppProbe(*app).open_url(url);
        EXPECT_NE(log.text().find("Adresse nicht geoeffnet: kein Web-Link | url=" + url + "\n"), std::string::npos)
            << url;
    }
    EXPECT_TRUE(shell->opened_urls.empty());
    // The surrounding blanks must be gone when the address reaches the shell.
    AppProbe(*app).open_url(" https://news.tevlo.example/artikel/ ");
    EXPECT_EQ(shell->opened_urls, std::vector<std::string>{"https://news.tevlo.example/artikel/"});
    // From here the shell reports failure; the address itself is accepted, so the warning is about
    // the browser and not about the link.
    shell->works = false;
    AppProbe(*app).open_url("http://news.tevlo.example/");
    EXPECT_TRUE(log.logged("WARNING", "Browser konnte nicht gestartet werden | url=http://news.tevlo.example/"));
}

TEST_F(AppTest, TheNextCheckFollowsTheProfileWithItsJitter) {
    // Fixes the jitter at twelve seconds early, so the planned time can be computed exactly.
    drawn = -12;
    auto app = make_app();
    const auto profile = checks::load_schedule_profile(AppProbe(*app).scheduler().schedule_dir(), 10);
    const auto now = floor<seconds>(start_time);
    // The expected base comes straight from the profile for 10 requests a day, independent of the
    // app's own planning.
    const auto base = profile->next_run_after(now);

    AppProbe(*app).schedule_next_check(false);
    // The wait is carried over to the other clock: a base 25 minutes ahead would be due after 1500
    // - 12 = 1488 seconds.
    EXPECT_EQ(AppProbe(*app).scheduler().due(), clock->real_now() + (base - now) - 12s);
    const std::string text = log.text();
    EXPECT_NE(text.find("Nächste Abfrage geplant | basis=" + text::format_iso_second(base) + " | jitter=-12s | ziel=" +
                       text::format_iso_second(base - 12s) + " | profil=10 | halbfenster="),
              std::string::npos)
        << text;

    // Planning again replaces the pending check. Were the earlier timer kept, two delays would be
    // listed here.
    AppProbe(*app).schedule_next_check(true);
    EXPECT_EQ(timers->pending_delays(), std::vector<long long>{1000}) << "one timer, the immediate one";
    AppProbe(*app).settings().is_active = false;
    // Even an immediate check is not planned while the app is inactive, and the timer already
    // waiting is removed.
    AppProbe(*app).schedule_next_check(true);
    EXPECT_TRUE(timers->pending_delays().empty());
}

TEST_F(AppTest, AMissingProfileFallsBackToTenAndNoneAtAllIsAWarning) {
    auto app = make_app();
    testing::TempHome schedules;
    // Only the profile for 10 is copied, so the 35 chosen below has no file and the selection has
    // to fall back.
    std::filesystem::copy(AppProbe(*app).scheduler().schedule_dir() / "request_schedule_10.json", schedules.path());
    AppProbe(*app).scheduler().set_schedule_dir(schedules.path());
    AppProbe(*app).settings().requests_per_day = 35;
    AppProbe(*app).ensure_schedule_selection();
    EXPECT_EQ(AppProbe(*app).settings().requests_per_day, 10);

    testing::TempHome empty;  // loaded profiles are remembered, so another folder
    AppProbe(*app).scheduler().set_schedule_dir(empty.path());
    // The selection itself throws, whereas the planning call after it turns the same problem into
    // a warning state and a retry.
    EXPECT_THROW(AppProbe(*app).ensure_schedule_selection(), checks::ScheduleProfileError);
    AppProbe(*app).schedule_next_check(false);
    EXPECT_EQ(AppProbe(*app).fetch_status(), core::FetchStatus::warning);
    EXPECT_EQ(AppProbe(*app).warning_text(), "Zeitplanfehler: Keine gueltige Zeitplandatei im Ordner " + empty.path().string());
    EXPECT_EQ(AppProbe(*app).scheduler().due(), clock->real_now() + 1h) << "checked again in an hour";
}

}  // namespace
}  // namespace tevlo::app
