/*
 * Runs whole checks through the application with a replaced fetch function and follows each one to
 * its log lines, the stored entries, the spoken announcement and the planning of the next check.
 * Each test sets the fetch function before it makes the app, then starts a check and waits for a
 * log line, because a check is still under way when the request returns. The service page tests
 * feed HTML to the real page readers and change it between checks, so the same app sees a site
 * that changes. The remaining tests return or throw a fixed outcome.
 */
#include "core/paths.h"
#include "news/known_entry_times.h"
#include "news/service_pages.h"
#include "support/app_fixture.h"
#include "support/text_files.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tevlo::app {
namespace {

class CheckCycleTest : public AppTest {
protected:
    // A settings file that can no longer be written: a folder stands in its place.
    void make_settings_unwritable() {
        // The file has to go first, since create_directory reports an error where a file already
        // has that name.
        std::filesystem::remove(hive_file);
        std::filesystem::create_directory(hive_file);
    }

    // The service pages as the site shows them now. Each check reads them
    // with the page readers and dates the entries from the entry-times file
    // the application keeps, as the real fetch does.
    struct ServicePages {
        // An article without paragraphs stands for a page with no entries, so a test only sets the
        // page it is about.
        std::string jobs = "<article></article>";
        std::string announcements = "<article></article>";
    };
    // Shared between the test and the fetch function: a test assigns a new page text here and the
    // next check reads it. Change it only between checks, after check() has returned, so that no
    // fetch reads the text at the same time.
    std::shared_ptr<ServicePages> pages = std::make_shared<ServicePages>();

    void fetch_service_pages() {
        // Captures a copy of the pointer and not the fixture, so the pages live as long as the
        // function does.
        fetch = [pages = pages](const news::FetchRequest& request) {
            news::NewsFetchResult found;
            found.service_entries =
                news::_parse_dated_service_entries(pages->jobs, "jobs", "Job", core::site().JOBS_WEBSITE, std::nullopt);
            for (news::ServiceEntry& meeting :
                 news::_parse_announcement_entries(pages->announcements, core::site().ANNOUNCEMENTS_WEBSITE, std::nullopt)) {
                found.service_entries.push_back(std::move(meeting));
            }
            // Comes after both lists are joined, so that job ads and meetings alike get their
            // known times. The path in the request must be set, as it is dereferenced without a
            // test.
            news::_apply_known_service_times(found.service_entries,
                                             news::load_known_entry_times(*request.known_entry_times_path));
            found.service_categories_checked = {"jobs", "homes", "meetings"};
            return found;
        };
    }

    // Runs one check to its end; its "Abruf abgeschlossen" line.
    std::string check(TevloNewsWatcherApp& app) {
        // Made before the request, so that the end line of an earlier check cannot satisfy the
        // wait.
        const testing::LogTail tail;
        app.request_check_now();
        EXPECT_TRUE(wait_for_log(tail, "Abruf abgeschlossen"));
        for (const std::string& line : testing::lines_of(tail.text())) {
            if (line.find("Abruf abgeschlossen") != std::string::npos) return line;
        }
        // Reached only when the wait ran out. Callers that search the empty text for a count then
        // fail as well.
        return {};
    }

    // "title published_text read|unread [archived]" of each stored job ad.
    static std::vector<std::string> jobs_of(const TevloNewsWatcherApp& app) {
        std::vector<std::string> lines;
        for (const news::ServiceEntry& entry : app.current_settings().entries.service_entries) {
            if (entry.category != "jobs") continue;
            // An archived ad that was read gives "Koch (m/w/d) 12.05.2025 read archived". The
            // lines keep the stored order, so comparing them checks the order too.
            lines.push_back(entry.title + " " + entry.published_text + (entry.read ? " read" : " unread") +
                            (entry.archived ? " archived" : ""));
        }
        return lines;
    }
};

// A job page listing each ad as "date line, title", in this order.
std::string job_page(const std::vector<std::pair<std::string, std::string>>& ads) {
    // One ad gives "<article><p>12.05.2025</p><p>Koch (m/w/d)</p></article>"; the date belongs to
    // the title after it.
    std::string html = "<article>";
    for (const auto& [date, title] : ads) html += "<p>" + date + "</p><p>" + title + "</p>";
    return html + "</article>";
}

TEST_F(CheckCycleTest, AMeetingRoomNoticeIsNeverNewNorStored) {
    // The first three paragraphs make up one meeting: title, day and time. The notice after them
    // names the same committee and also carries a date, so it could pass for a second meeting, yet
    // the count must stay at service=1.
    pages->announcements =
        "<article><p>Sitzung des Sozialausschusses am</p><p>20.01.2027</p><p>18:00 Uhr</p>"
        "<p>Bekanntmachung: neuer Sitzungsraum für den Sozialausschuss</p><p>ab 05.01.2027</p></article>";
    fetch_service_pages();
    {
        // The inner scope ends this app before the next one is made, so the second one knows only
        // what was stored.
        auto app = make_app();
        EXPECT_NE(check(*app).find("| service=1 | neue_service=0 |"), std::string::npos)
            << "the notice is not among the entries";
    }
    // A start forgets what was never stored; the notice must not come back as new.
    auto app = make_app();
    // The first round is the check right after a start, the second one builds on the first. The
    // notice must not turn up as new in either.
    for (int round = 0; round < 2; ++round) {
        const std::string line = check(*app);
        EXPECT_NE(line.find("| service=1 | neue_service=0 |"), std::string::npos) << round << ": " << line;
    }
    EXPECT_FALSE(AppProbe(*app).reminder().pending()) << "no reminder series";
    EXPECT_TRUE(speech->attempts().empty()) << "nothing announced";
    ASSERT_EQ(app->current_settings().entries.service_entries.size(), 1U);
    // The page says "Sitzung des Sozialausschusses am"; the closing "am" only leads over to the
    // date and is not part of the stored title.
    EXPECT_EQ(app->current_settings().entries.service_entries[0].title, "Sitzung des Sozialausschusses");
    const std::string entry_times = testing::read_file(core::_resolve_entry_times_path());
    EXPECT_NE(entry_times.find("Sitzung des Sozialausschusses"), std::string::npos);
    // "Sitzungsraum" occurs only in the notice. A search for "Sitzung" alone would also hit the
    // meeting, which belongs in the file.
    EXPECT_EQ(entry_times.find("Sitzungsraum"), std::string::npos);
}

TEST_F(CheckCycleTest, ASameTitledJobAdOfAnotherDayIsANewAd) {
    pages->jobs = job_page({{"12.05.2025", "Kellner (m/w/d)"}});
    fetch_service_pages();
    auto app = make_app();
    // The first check takes what it finds as known: the ad is stored as read, so only ads found by
    // later checks can count as new.
    check(*app);
    EXPECT_EQ(jobs_of(*app), (std::vector<std::string>{"Kellner (m/w/d) 12.05.2025 read"}));

    // The titles are equal and only the day differs. The ad of the 13th must count as one new
    // entry, while the one of the 12th keeps its read flag.
    pages->jobs = job_page({{"13.05.2025", "Kellner (m/w/d)"}, {"12.05.2025", "Kellner (m/w/d)"}});
    EXPECT_NE(check(*app).find("| neue_service=1 |"), std::string::npos);
    EXPECT_EQ(jobs_of(*app),
              (std::vector<std::string>{"Kellner (m/w/d) 13.05.2025 unread", "Kellner (m/w/d) 12.05.2025 read"}));
    // Stops the test if no announcement comes, because the next line reads the first attempt.
    ASSERT_TRUE(speech->wait_for_attempts(1));
    EXPECT_EQ(speech->attempts()[0], core::SOUND_ALL_ENTRIES_ANNOUNCEMENT_TEXT);

    // Each keeps its own read flag although the entry-times file now knows
    // only one time for the title.
    EXPECT_NE(check(*app).find("| neue_service=0 |"), std::string::npos);
    EXPECT_EQ(jobs_of(*app),
              (std::vector<std::string>{"Kellner (m/w/d) 13.05.2025 unread", "Kellner (m/w/d) 12.05.2025 read"}));
}

TEST_F(CheckCycleTest, AReDatedJobAdIsArchivedAndComesAgainAsNew) {
    pages->jobs = job_page({{"12.05.2025", "Koch (m/w/d)"}});
    fetch_service_pages();
    auto app = make_app();
    check(*app);

    // The page now lists the ad under the new date only. The stored ad of the 12th is kept and
    // archived, and the one of the 14th is added unread.
    pages->jobs = job_page({{"14.05.2025", "Koch (m/w/d)"}});
    EXPECT_NE(check(*app).find("| neue_service=1 |"), std::string::npos);
    const std::vector<std::string> expected = {"Koch (m/w/d) 14.05.2025 unread",
                                               "Koch (m/w/d) 12.05.2025 read archived"};
    EXPECT_EQ(jobs_of(*app), expected);
    ASSERT_TRUE(speech->wait_for_attempts(1));
    EXPECT_EQ(speech->attempts()[0], core::SOUND_ALL_ENTRIES_ANNOUNCEMENT_TEXT);

    // The page is unchanged, so this check must neither count the ad again nor bring the archived
    // one back.
    EXPECT_NE(check(*app).find("| neue_service=0 |"), std::string::npos);
    EXPECT_EQ(jobs_of(*app), expected) << "the new date stays";
}

TEST_F(CheckCycleTest, CheckNowRunsACheckUnlessOneIsRunning) {
    fetch = [](const news::FetchRequest&) {
        news::NewsFetchResult found;
        found.articles.push_back(unread_article(1));
        return found;
    };
    auto app = make_app();
    // Marks a check as running without starting a fetch. The request must then be turned down,
    // which shows in the missing start line.
    AppProbe(*app).scheduler().check_started();
    app->request_check_now();
    EXPECT_TRUE(log.logged("INFO", "Manuelle Abfrage übersprungen | bereits aktiv"));
    EXPECT_EQ(log.text().find("Abruf gestartet"), std::string::npos);

    AppProbe(*app).scheduler().check_finished();
    app->request_check_now();
    EXPECT_TRUE(log.logged("INFO", "Manuelle Abfrage angefordert"));
    // Has to be read before the wait: the request has returned, but the check has not ended. After
    // the end line the same flag must be down.
    EXPECT_TRUE(AppProbe(*app).scheduler().check_running());
    ASSERT_TRUE(wait_for_log(log, "Abruf abgeschlossen | manuell=True | status=active | artikel=1 |"));
    EXPECT_FALSE(AppProbe(*app).scheduler().check_running());
    EXPECT_TRUE(AppProbe(*app).scheduler().pending()) << "the next automatic check is planned";
    EXPECT_EQ(app->current_settings().entries.articles.size(), 1U);
}

TEST_F(CheckCycleTest, ACheckCutShortByItsDeadlineEndsNormally) {
    fetch = [](const news::FetchRequest&) {
        news::NewsFetchResult found;
        found.articles.push_back(unread_article(1));
        // The fetch does not really run into the deadline; it returns at once and only reports
        // three unread pages. The article found so far still counts, and the shortfall is logged
        // as a warning while the status stays active.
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
    // The return type has to be written out. A body that only throws would be deduced as returning
    // void and would not fit the fetch function.
    fetch = [](const news::FetchRequest&) -> news::NewsFetchResult {
        throw news::NewsServiceError(core::FetchStatus::warning, "Tevlo News meldet HTTP 429.", std::chrono::hours(2));
    };
    auto app = make_app();
    app->request_check_now();
    // The fixture's clock stands at 09:05, so a pause of two hours, logged as 7200 seconds, moves
    // the next check to 11:05.
    ASSERT_TRUE(wait_for_log(log, "Nächste Abfrage verschoben | grund=Retry-After | ziel=2026-12-15T11:05:00"));
    EXPECT_TRUE(log.logged("INFO", "Tevlo News bittet um eine Pause | sekunden=7200"));
    EXPECT_EQ(AppProbe(*app).scheduler().due(), clock->real_now() + std::chrono::hours(2));
}

TEST_F(CheckCycleTest, EveryFailureEndsTheCheckAndPlansTheNextOne) {
    // Each case pairs a fetch outcome with a settings file that can or cannot be written. The
    // listed lines are beginnings or parts of log lines; those ending in "fehler=" leave the
    // system's error text open.
    struct Case {
        std::string name;
        std::function<news::NewsFetchResult(const news::FetchRequest&)> fetch;
        bool settings_unwritable;
        std::vector<std::string> lines;
    };
    // Throwing an int gets past handlers for std::exception, so the first case ends well only if
    // anything thrown is caught. The second fails twice, in the fetch and again in saving. In the
    // third the fetch succeeds and only applying the result fails.
    const std::vector<Case> cases = {
        {"a worker failing with something that is no exception",
         [](const news::FetchRequest&) -> news::NewsFetchResult { throw 42; },
         false,
         {"Abruf fehlgeschlagen | status=warning | meldung=Unerwarteter Zustand: unbekannter Fehler"}},
        {"a failed check whose refresh cannot save",
         [](const news::FetchRequest&) -> news::NewsFetchResult {
             throw news::NewsServiceError(core::FetchStatus::offline, "Keine Internetverbindung.");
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
        // Only after make_app, since the app should start normally and meet the obstacle when it
        // saves.
        if (c.settings_unwritable) make_settings_unwritable();
        AppProbe(*app).trigger_check();
        for (const std::string& line : c.lines) {
            ASSERT_TRUE(wait_for_log(case_log, line)) << c.name << ": " << line;
        }
        EXPECT_FALSE(AppProbe(*app).scheduler().check_running()) << c.name;
        EXPECT_TRUE(AppProbe(*app).scheduler().pending()) << c.name << ": watching goes on";
        EXPECT_NE(case_log.text().find("Nächste Abfrage geplant | basis="), std::string::npos) << c.name;
        // Clears the file or the folder that took its place, so that the next case does not start
        // with the obstacle of this one.
        std::filesystem::remove_all(hive_file);
    }
}

}  // namespace
}  // namespace tevlo::app
