/*
 * Covers the update check from three sides: the date arithmetic that decides when one is due, the
 * reading of the published versions text, and the checker that runs a check on its own thread.
 * Downloads go to a local test server. The threaded tests steer the worker through promises or a
 * held answer: it signals or waits, the test starts, stops or releases it, and delivered outcomes
 * are recorded for comparison afterwards.
 */
#include "updates/update_check.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "news/news_session.h"
#include "support/http_test_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tevlo::updates {
namespace {

using namespace std::chrono;
using tevlo::testing::HttpTestServer;

// The tests expect 2026.06.05.2 not to be newer than this version, so the literals in them depend
// on the application's metadata.
const VersionTuple INSTALLED(core::APP_VERSION_TUPLE.begin(), core::APP_VERSION_TUPLE.end());

TEST(UpdateCheck, DueWithoutAReadableLastCheckOrAfterTwentyEightDaysOfElapsedTime) {
    const local_seconds now = local_days{year{2026} / December / 15} + hours(9) + minutes(5);
    // Elapsed time counts, not calendar dates: 17 November 10:05 is 28 dates back but one hour
    // short of 28 days, and 09:05:01 misses by one second. Empty, unreadable or impossible dates
    // count as due.
    const struct {
        std::string last_check;
        bool due;
    } cases[] = {
        {"", true},
        {"kaputt", true},
        {"2026-13-40T99:00:00", true},
        {"2026-11-17T10:05:00", false},  // 27 days and 23 hours ago
        {"2026-11-17T09:05:00", true},   // exactly 28 days ago
        {"2026-11-17T09:05:01", false},
        {"2026-12-15T09:05:00", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_update_check_due(c.last_check, now), c.due) << c.last_check;
    }
}

TEST(UpdateCheck, AVersionsTextWithoutValidLinesIsAFailure) {
    // A text of comments and a line without a version number is reported as an error rather than
    // as no update.
    const UpdateOutcome outcome = outcome_of_versions_text("# nur\n# Kommentare\n\nVorschau | x\n", INSTALLED);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error_message, "Keine gültigen Versionszeilen gefunden");
    EXPECT_EQ(outcome.remote_version, "");
    const UpdateOutcome same = outcome_of_versions_text("2026.06.05.2 | Wartung\n2026.04.02 | Erste\n", INSTALLED);
    EXPECT_TRUE(same.success);
    EXPECT_EQ(same.remote_version, "2026.06.05.2");
    EXPECT_FALSE(same.newer_available);
}

class UpdateDownload : public ::testing::Test {
protected:
    HttpTestServer server;
};

TEST_F(UpdateDownload, ReadsThePublishedTextWithTheUserAgentAndReportsEveryFailure) {
    // The newest version stands in the last line here and in the first line of the text two tests
    // up, so the choice goes by version and not by position.
    server.serve("/neu/versions.txt", "# Versionen\n2026.06.05.2 | Wartung\n2026.07.01 | Neu | Sommer\n",
                 "text/plain; charset=utf-8");
    server.serve("/leer/versions.txt", "# nichts veröffentlicht\n", "text/plain");

    // Empty braces pass a stop token that can never ask for a stop.
    const UpdateOutcome newer = check_for_updates(server.url("/neu/versions.txt"), {});
    EXPECT_TRUE(newer.success) << newer.error_message;
    EXPECT_EQ(newer.remote_version, "2026.07.01");
    EXPECT_TRUE(newer.newer_available);
    EXPECT_EQ(server.requests().at(0).header("User-Agent"), news::USER_AGENT);

    EXPECT_EQ(check_for_updates(server.url("/fehlt/versions.txt"), {}).error_message, "HTTP 404");
    EXPECT_EQ(check_for_updates(server.url("/leer/versions.txt"), {}).error_message,
              "Keine gültigen Versionszeilen gefunden");
    const UpdateOutcome unreachable =
        check_for_updates(tevlo::testing::local_url(tevlo::testing::refused_port(), "/versions.txt"), {});
    EXPECT_FALSE(unreachable.success);
    EXPECT_NE(unreachable.error_message.find("Couldn't connect"), std::string::npos) << unreachable.error_message;
}

// Records what the checker hands over, and on which thread.
struct Deliveries {
    std::mutex mutex;
    std::vector<std::pair<std::string, UpdateOutcome>> received;
    std::promise<void> first;

    UpdateChecker::Deliver deliver() {
        return [this](UpdateOutcome outcome) {
            // Called on the checker's thread, so the list is filled under the lock. The promise
            // may be set once only; a second set_value() would throw, hence the size test.
            const std::lock_guard lock(mutex);
            received.emplace_back(core::current_thread_name(), std::move(outcome));
            if (received.size() == 1) first.set_value();
        };
    }
};

TEST(UpdateChecker, RunsOneCheckAtATimeOnANamedThread) {
    Deliveries deliveries;
    std::promise<void> release;
    // A shared future can be waited on repeatedly: once released, the second check runs through
    // without blocking.
    std::shared_future<void> released = release.get_future().share();
    UpdateChecker checker(
        [released](std::stop_token) {
            released.wait();
            return UpdateOutcome::found("2026.07.01", true);
        },
        deliveries.deliver());

    EXPECT_TRUE(checker.start("manual-update-check"));
    EXPECT_TRUE(checker.running());
    EXPECT_FALSE(checker.start("update-check")) << "a check is running";
    release.set_value();
    deliveries.first.get_future().wait();
    EXPECT_TRUE(checker.running()) << "running until the owner has applied the outcome";
    checker.finished();
    EXPECT_TRUE(checker.start("update-check"));
    checker.stop();

    // The second check may deliver or be stopped first, so at least one outcome is certain, not
    // exactly one.
    ASSERT_GE(deliveries.received.size(), 1U);
    EXPECT_EQ(deliveries.received[0].first, "manual-update-check");
    EXPECT_EQ(deliveries.received[0].second.remote_version, "2026.07.01");
}

TEST(UpdateChecker, StoppingEndsACheckThatWaitsOnASlowSiteAtOnceAndDeliversNothing) {
    HttpTestServer server;
    testing::HeldAnswer slow(server, "/versions.txt", "2026.07.01 | Neu\n");
    Deliveries deliveries;
    {
        UpdateChecker checker([url = server.url("/versions.txt")](std::stop_token stop) {
            return check_for_updates(url, std::move(stop));
        }, deliveries.deliver());
        ASSERT_TRUE(checker.start("startup-update-check"));
        // Waiting for the request makes sure the check is already talking to the server when the
        // checker is destroyed.
        while (server.requests().empty()) {
            std::this_thread::yield();
        }
    }  // the owner goes while the site still holds its answer
    EXPECT_FALSE(slow.answered()) << "the check ended while the site still held its answer back";
    slow.let_go();
    EXPECT_TRUE(deliveries.received.empty());
}

TEST(UpdateChecker, StoppingDoesNotWaitForACheckBusyReadingAndNothingArrivesWhenItEnds) {
    // A long versions text being read pays no attention to the stop.
    struct Reading {
        std::promise<void> release;
        // Members are initialised in order of declaration, so release has to stand before this
        // one.
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> started;
        std::promise<void> ended;
        std::atomic<int> delivered = 0;
    };
    // The worker may outlive the checker, so it shares ownership of this state; use_count() then
    // shows when it has let go.
    const auto reading = std::make_shared<Reading>();
    {
        UpdateChecker checker(
            [reading](std::stop_token) {
                reading->started.set_value();
                // The limit turns a stop() that waits into a failed expectation instead of a hang.
                reading->released.wait_for(seconds(30));
                reading->ended.set_value();
                return UpdateOutcome::found("2026.07.01", true);
            },
            [reading](UpdateOutcome) { ++reading->delivered; });
        ASSERT_TRUE(checker.start("startup-update-check"));
        reading->started.get_future().wait();
        checker.stop();
        EXPECT_FALSE(checker.running());
    }
    auto ended = reading->ended.get_future();
    EXPECT_EQ(ended.wait_for(seconds(0)), std::future_status::timeout) << "stop() waited for the reading";
    reading->release.set_value();
    // The thread is gone once it no longer holds its copies of the worker.
    const auto limit = steady_clock::now() + seconds(30);
    while (reading.use_count() > 1 && steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    // Only after the last copy is gone does a count of 0 prove that nothing was delivered late.
    ASSERT_EQ(reading.use_count(), 1);
    EXPECT_EQ(reading->delivered, 0);
}

}  // namespace
}  // namespace tevlo::updates
