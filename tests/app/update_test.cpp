/*
 * Checks the search for a newer published version against a local HTTP server that offers
 * different version lists. A test sets versions_url before make_app, starts a check at program
 * start, after a news check or from the update centre, and waits for the log line of its outcome.
 * It then looks at the question to the user, the stored values and the status text. The fixture's
 * clock stands at 2026-12-15T09:05:00 and the installed version is 2026.06.05.2, and the expected
 * dates and comparisons rest on both.
 */
#include "support/app_fixture.h"
#include "support/http_test_server.h"
#include "ui/update_center_window.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

namespace tevlo::app {
namespace {

using namespace std::chrono;
using testing::HttpTestServer;

class UpdateTest : public AppTest {
protected:
    UpdateTest() {
        // One address per outcome: a newer version above the installed one, the installed version
        // alone, and a list without a single version line. An address that is not served, such as
        // /fehlt/, answers with HTTP 404.
        server.serve("/neu/versions.txt", "# Versionen\n2026.07.01 | Sommer | Neues\n2026.06.05.2 | Wartung\n",
                     "text/plain; charset=utf-8");
        server.serve("/gleich/versions.txt", "2026.06.05.2 | Wartung\n", "text/plain; charset=utf-8");
        server.serve("/leer/versions.txt", "# noch nichts veröffentlicht\n\n", "text/plain; charset=utf-8");
    }

    // The page offered to the user comes from the site settings and is a different address from
    // versions_url, which the check itself fetches.
    std::string page_url() const { return core::site().WEBSITE_VERSIONS_PAGE_URL; }

    // Declared before `slow`, which registers itself with the server: members are built in this
    // order and destroyed in the reverse one.
    HttpTestServer server;
    // The slow address answers only once the test lets it.
    testing::HeldAnswer slow{server, "/langsam/versions.txt", "2026.06.05.2 | Wartung\n"};
};

TEST_F(UpdateTest, ANewerPublishedVersionIsRecordedAndOfferedWithTheVersionsPage) {
    // Both answers lead to the same log lines and stored values. They differ just in whether the
    // versions page is opened.
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "ja" : "nein");
        const testing::LogTail case_log;
        versions_url = server.url("/neu/versions.txt");
        auto app = make_app();
        prompts->yes_answer = yes;
        // Opened before the check starts, so that its outcome also has a status text to appear in.
        app->show_update_center_window();
        AppProbe(*app).queue_startup_update_check();
        EXPECT_TRUE(case_log.logged("INFO", "Update-Pruefung gestartet | grund=Programmstart"));
        // The check runs in the background, and this line is the one that tells the test that the
        // user has been asked. What follows can then be read without further waiting.
        ASSERT_TRUE(wait_for_log(case_log, "Update-Hinweis angezeigt"));

        EXPECT_TRUE(case_log.logged("INFO", "Update-Prüfung abgeschlossen | remote=2026.07.01 | neuer=True"));
        EXPECT_TRUE(case_log.logged("INFO", "Update-Hinweis angezeigt | version=2026.07.01"));
        EXPECT_EQ(prompts->questions,
                  std::vector<std::string>{"Auf der Webseite ist eine neuere Version verfügbar: 2026.07.01\n\n"
                                           "Zur Versionsübersicht:\n" + page_url() +
                                           "\n\nSoll die Versionsseite jetzt geöffnet werden?"});
        EXPECT_EQ(shell->opened_urls, yes ? std::vector<std::string>{page_url()} : std::vector<std::string>{});
        EXPECT_EQ(stored("LastUpdateNoticeVersion"), platform::RegValue::text("2026.07.01"));
        EXPECT_EQ(stored("LastUpdateCheckIso"), platform::RegValue::text("2026-12-15T09:05:00"));
        EXPECT_FALSE(AppProbe(*app).updates().running());
        const std::string status = AppProbe(*app).update_center_window()->status_text().toStdString();
        EXPECT_TRUE(status.starts_with("Neue Version gefunden: 2026.07.01\n\n")) << status;
        EXPECT_NE(status.find("Zuletzt gemeldete Online-Version: 2026.07.01\n"), std::string::npos) << status;
        // Without the app and its hive the second round starts with no recorded notice or check
        // time from the first.
        app.reset();
        std::filesystem::remove(hive_file);
    }
}

TEST_F(UpdateTest, AFailedFirstCheckIsRepeatedAfterTheNextNewsCheckALaterOneWaitsTheInterval) {
    const struct {
        std::string path;
        std::string message;
    } failures[] = {{"/fehlt/versions.txt", "HTTP 404"}, {"/leer/versions.txt", "Keine gültigen Versionszeilen gefunden"}};
    for (const auto& failure : failures) {
        // Empty means that no check was ever made. The other date lies 14 days back, less than the
        // 28-day interval, and the check at program start runs all the same.
        for (const std::string last_check : {"", "2026-12-01T08:00:00"}) {
            SCOPED_TRACE(failure.path + " nach '" + last_check + "'");
            const testing::LogTail case_log;
            versions_url = server.url(failure.path);
            auto app = make_app();
            AppProbe(*app).settings().last_update_check_iso = last_check;
            AppProbe(*app).queue_startup_update_check();
            // The line feed at the end makes sure that the message stops there, with nothing added
            // to "HTTP 404".
            ASSERT_TRUE(wait_for_log(case_log, "Update-Prüfung fehlgeschlagen | meldung=" + failure.message + "\n"));
            EXPECT_TRUE(prompts->questions.empty()) << "a failure is never shown in a box";

            // A second tail, because the first one already holds a failure line and would satisfy
            // the wait for the repeated check at once.
            const testing::LogTail after_failure;
            AppProbe(*app).maybe_queue_update_check("erster Internetkontakt");
            // The start line is written before maybe_queue_update_check returns, so it can be
            // looked up directly. This path logs "Prüfung", while the program start and the update
            // centre log "Pruefung", so the searches have to differ as well.
            const bool repeated = after_failure.logged("INFO", "Update-Prüfung gestartet | grund=erster Internetkontakt");
            if (last_check.empty()) {
                EXPECT_EQ(app->current_settings().last_update_check_iso, "") << "a first failure stores nothing";
                EXPECT_TRUE(repeated) << "the next successful news check tries again at once";
                // The repeated check is awaited, so that it is over before the app and the hive
                // file are removed.
                ASSERT_TRUE(wait_for_log(after_failure, "Update-Prüfung fehlgeschlagen | meldung=" + failure.message));
            } else {
                EXPECT_EQ(app->current_settings().last_update_check_iso, "2026-12-15T09:05:00")
                    << "a later failure counts as a check";
                EXPECT_FALSE(repeated) << "the next check waits for the interval";
            }
            app.reset();
            std::filesystem::remove(hive_file);
        }
    }
}

TEST_F(UpdateTest, NewsChecksStartAnUpdateCheckOnlyWhenItIsDue) {
    versions_url = server.url("/gleich/versions.txt");
    auto app = make_app();
    // One hour short of the interval starts nothing, and the exact 28 days below do: the limit
    // itself already counts as due.
    AppProbe(*app).settings().last_update_check_iso = "2026-11-17T10:05:00";  // 27 days 23 hours ago
    AppProbe(*app).maybe_queue_update_check("erster Internetkontakt");
    EXPECT_FALSE(AppProbe(*app).updates().running());
    AppProbe(*app).settings().last_update_check_iso = "2026-11-17T09:05:00";  // exactly 28 days ago
    AppProbe(*app).maybe_queue_update_check("erster Internetkontakt");
    EXPECT_TRUE(log.logged("INFO", "Update-Prüfung gestartet | grund=erster Internetkontakt"));
    ASSERT_TRUE(wait_for_log(log, "Update-Prüfung abgeschlossen | remote=2026.06.05.2 | neuer=False"));
    EXPECT_TRUE(prompts->questions.empty()) << "no notice for the installed version";
    EXPECT_EQ(app->current_settings().last_update_check_iso, "2026-12-15T09:05:00");
}

TEST_F(UpdateTest, TheUpdateCentreShowsTheStateAndRunsOneCheckAtATime) {
    versions_url = server.url("/langsam/versions.txt");
    auto app = make_app();
    // A check can report while the window was never opened. The call must then neither fail nor
    // build the window.
    AppProbe(*app).update_center()._refresh_update_center_status("Update-Prüfung läuft ...");
    EXPECT_EQ(AppProbe(*app).update_center_window(), nullptr) << "refreshing an unbuilt window does nothing";

    app->show_update_center_window();
    ui::UpdateCenterWindow* window = AppProbe(*app).update_center_window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tevlo News Watcher - Update-Center");
    // The block that every status ends with. A message about the latest check goes in front of it,
    // followed by an empty line.
    const std::string state = "Aktuelle App-Version: 2026.06.05.2\n"
                              "Neueste lokal bekannte Version: 2026.06.05.2\n"
                              "Letzte Online-Prüfung: noch keine\n"
                              "Zuletzt gemeldete Online-Version: keine\n"
                              "Versionsseite: " + page_url();
    EXPECT_EQ(window->status_text().toStdString(), state);

    window->check_now_button().click();
    EXPECT_EQ(window->status_text().toStdString(), "Update-Prüfung läuft ...\n\n" + state);
    EXPECT_TRUE(log.logged("INFO", "Update-Pruefung gestartet | grund=Update-Center"));
    // The held address has not answered yet, so the first check is certainly still running and the
    // second click must be refused with a message.
    window->check_now_button().click();
    EXPECT_EQ(window->status_text().toStdString(), "Update-Prüfung läuft bereits.\n\n" + state);

    slow.let_go();
    ASSERT_TRUE(wait_for_log(log, "Update-Prüfung abgeschlossen | remote=2026.06.05.2 | neuer=False"));
    // After the check the block differs in one place. "noch keine" is 10 characters long and
    // occurs once, in the line of the latest check, so replacing it gives the expected text; the
    // copy leaves `state` as it was.
    EXPECT_EQ(window->status_text().toStdString(),
              "Keine neuere Version gefunden.\n\n" +
                  std::string(state).replace(state.find("noch keine"), 10, "2026-12-15T09:05:00"));

    window->versions_page_button().click();
    EXPECT_EQ(shell->opened_urls, std::vector<std::string>{page_url()});
    window->close_button().click();
    EXPECT_FALSE(window->isVisible());
    // Changed while the window is hidden, so the new version can appear only if opening builds the
    // status again.
    AppProbe(*app).settings().last_update_notice_version = "2026.07.01";
    app->show_update_center_window();
    EXPECT_EQ(AppProbe(*app).update_center_window(), window) << "one window for the whole run";
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->status_text().toStdString().find("Zuletzt gemeldete Online-Version: 2026.07.01\n"),
              std::string::npos) << "the status is recomputed at every opening";
}

TEST_F(UpdateTest, QuittingWhileACheckWaitsOnASlowSiteEndsAtOnce) {
    versions_url = server.url("/langsam/versions.txt");
    auto app = make_app();
    // Changed in memory alone. Finding 45 in the hive afterwards shows that the quit wrote the
    // settings although a check was under way.
    AppProbe(*app).settings().requests_per_day = 45;
    AppProbe(*app).queue_startup_update_check();
    // Waits until the request has reached the server. Quitting earlier could stop the check before
    // it was waiting on the site at all.
    while (server.requests().empty()) {
        std::this_thread::yield();
    }
    app->quit_app();
    EXPECT_FALSE(slow.answered()) << "quitting did not wait for the site's answer";
    EXPECT_FALSE(AppProbe(*app).updates().running());
    EXPECT_EQ(stored("RequestsPerDay"), platform::RegValue::dword(45)) << "quitting saved the settings";
    // Destroyed before the log is searched, so a late outcome of the stopped check would already
    // have been written.
    app.reset();
    EXPECT_EQ(log.text().find("Update-Prüfung fehlgeschlagen"), std::string::npos)
        << "the stopped check's outcome is dropped";
}

}  // namespace
}  // namespace tevlo::app
