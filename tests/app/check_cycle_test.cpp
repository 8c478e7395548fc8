#include "support/app_fixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace tevlo::app {
namespace {

class CheckCycleTest : public AppTest {
protected:
    // A settings file that can no longer be written: a folder stands in its place.
    void make_settings_unwritable() {
        std::filesystem::remove(hive_file);
        std::filesystem::create_directory(hive_file);
    }
};

TEST_F(CheckCycleTest, CheckNowRunsACheckUnlessOneIsRunning) {
    fetch = [](const news::FetchRequest&) {
        news::NewsFetchResult found;
        found.articles.push_back(unread_article(1));
        return found;
    };
    auto app = make_app();
    AppProbe(*app).scheduler().check_started();
    app->request_check_now();
    EXPECT_TRUE(log.logged("INFO", "Manuelle Abfrage übersprungen | bereits aktiv"));
    EXPECT_EQ(log.text().find("Abruf gestartet"), std::string::npos);

    AppProbe(*app).scheduler().check_finished();
    app->request_check_now();
    EXPECT_TRUE(log.logged("INFO", "Manuelle Abfrage angefordert"));
    EXPECT_TRUE(AppProbe(*app).scheduler().check_running());
    ASSERT_TRUE(wait_for_log(log, "Abruf abgeschlossen | manuell=True | status=active | artikel=1 |"));
    EXPECT_FALSE(AppProbe(*app).scheduler().check_running());
    EXPECT_TRUE(AppProbe(*app).scheduler().pending()) << "the next automatic check is planned";
    EXPECT_EQ(app->current_settings().articles.size(), 1U);
}

TEST_F(CheckCycleTest, ACheckCutShortByItsDeadlineEndsNormally) {
    fetch = [](const news::FetchRequest&) {
        news::NewsFetchResult found;
        found.articles.push_back(unread_article(1));
        found.pages_left_unread = 3;
        return found;
    };
    auto app = make_app();
    app->request_check_now();
    ASSERT_TRUE(wait_for_log(log, "Abruf abgeschlossen | manuell=True | status=active | artikel=1 |"));
    EXPECT_TRUE(log.logged("WARNING", "Abruf-Frist erreicht | ungelesene_seiten=3 | frist_sekunden=180"));
    EXPECT_TRUE(AppProbe(*app).scheduler().pending());
}

TEST_F(CheckCycleTest, ABusySiteGetsThePauseItAskedFor) {
    fetch = [](const news::FetchRequest&) -> news::NewsFetchResult {
        throw news::NewsServiceError(FetchStatus::warning, "Tevlo News meldet HTTP 429.", std::chrono::hours(2));
    };
    auto app = make_app();
    app->request_check_now();
    ASSERT_TRUE(wait_for_log(log, "Nächste Abfrage verschoben | grund=Retry-After | ziel=2026-12-15T11:05:00"));
    EXPECT_TRUE(log.logged("INFO", "Tevlo News bittet um eine Pause | sekunden=7200"));
    EXPECT_EQ(AppProbe(*app).scheduler().due(), clock->real_now() + std::chrono::hours(2));
}

TEST_F(CheckCycleTest, EveryFailureEndsTheCheckAndPlansTheNextOne) {
    struct Case {
        std::string name;
        std::function<news::NewsFetchResult(const news::FetchRequest&)> fetch;
        bool settings_unwritable;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a worker failing with something that is no exception",
         [](const news::FetchRequest&) -> news::NewsFetchResult { throw 42; },
         false,
         {"Abruf fehlgeschlagen | status=warning | meldung=Unerwarteter Zustand: unbekannter Fehler"}},
        {"a failed check whose refresh cannot save",
         [](const news::FetchRequest&) -> news::NewsFetchResult {
             throw news::NewsServiceError(FetchStatus::offline, "Keine Internetverbindung.");
         },
         true,
         {"Abruf fehlgeschlagen | status=offline | meldung=Keine Internetverbindung.",
          "Zustand konnte nicht gespeichert werden | fehler="}},
        {"a result that cannot be saved", [](const news::FetchRequest&) { return news::NewsFetchResult{}; }, true,
         {"Abruf-Ergebnis konnte nicht angewendet werden | fehler="}},
    };
    for (const Case& c : cases) {
        const testing::LogTail case_log;
        fetch = c.fetch;
        auto app = make_app();
        if (c.settings_unwritable) make_settings_unwritable();
        app->trigger_check();
        for (const std::string& line : c.lines) {
            ASSERT_TRUE(wait_for_log(case_log, line)) << c.name << ": " << line;
        }
        EXPECT_FALSE(AppProbe(*app).scheduler().check_running()) << c.name;
        EXPECT_TRUE(AppProbe(*app).scheduler().pending()) << c.name << ": watching goes on";
        EXPECT_NE(case_log.text().find("Nächste Abfrage geplant | basis="), std::string::npos) << c.name;
        std::filesystem::remove_all(hive_file);
    }
}

}  // namespace
}  // namespace tevlo::app
