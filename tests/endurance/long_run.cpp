// Twenty-four hours of the application object in well under a minute:
// manual timers and a fake clock, the real fetch against the demo site, which
// publishes a new article every simulated minute. Every planned check,
// reminder, blink step and save happens as in the program; the plan is the
// busiest one (90 checks a day), and from 08:00 to 20:00 the user also
// presses "Jetzt prüfen" every twelve minutes. Each simulated hour it notes resident memory, the files in
// the temporary home and the threads; at the end, memory may have grown by
// 5 MiB at most over the first hour, files and threads not at all.
//
// Not a CTest test: scripts/long-run builds and runs it.

#include "endurance/endurance.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace tevlo::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using endurance::demo_site;
using endurance::finish_check;
using endurance::occurrences;
using endurance::resident_kib;

constexpr int HOURS = 24;
constexpr int CHECK_NOW_EVERY_MINUTES = 12;
// The hours of the day in which the user presses "Jetzt prüfen".
constexpr hours USER_FROM{8};
constexpr hours USER_UNTIL{20};
constexpr long long RSS_GROWTH_LIMIT_KIB = 5 * 1024;

int thread_count() {
    const fs::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(fs::begin(tasks), fs::end(tasks)));
}

struct Sample {
    int hour;
    long long rss_kib;
    int files;
    int threads;
    int checks;
};

class LongRun : public AppTest {
protected:
    // The site's addresses are read once, before the first fixture is built.
    static void SetUpTestSuite() { demo_site(); }

    LongRun() {
        // A user who went through the set-up and chose the busiest plan; sound
        // stays on, so reminders run.
        platform::open_file_hive(hive_file, [](const std::string&) {})
            ->write_values(std::string(core::REGISTRY_APP_KEY), {{"SetupWizardCompleted", platform::RegValue::dword(1)},
                                                           {"RequestsPerDay", platform::RegValue::dword(90)}});
    }

    // Detached workers that handed over their outcome may still be ending: the
    // count is taken once it has held for a fifth of a second.
    static int settled_thread_count() {
        int count = thread_count();
        for (int same = 0, round = 0; same < 20 && round < 500; ++round) {
            std::this_thread::sleep_for(milliseconds(10));
            const int now = thread_count();
            same = now == count ? same + 1 : 0;
            count = now;
        }
        return count;
    }

    Sample sample(TevloNewsWatcherApp& app, int hour) {
        AppProbe(app).announcer().wait_until_quiet();
        const int threads = settled_thread_count();
        return {hour, resident_kib(), static_cast<int>(endurance::folder_size(home.path()).files), threads, occurrences(log.text(), "Abruf abgeschlossen")};
    }

    // The day, run from inside the program's own main loop.
    void live_through_the_day(TevloNewsWatcherApp& app) {
        for (int minute = 1; minute <= HOURS * 60; ++minute) {
            demo_site().send_signal(SIGUSR1);
            const auto time_of_day = clock->now() - floor<days>(clock->now());
            if (minute % CHECK_NOW_EVERY_MINUTES == 0 && time_of_day >= USER_FROM && time_of_day < USER_UNTIL) {
                app.request_check_now();
                ASSERT_TRUE(finish_check(app).has_value()) << "minute " << minute;
            }
            timers->advance(60'000);
            ASSERT_TRUE(finish_check(app).has_value()) << "minute " << minute;
            if (minute % 60 == 0) {
                samples.push_back(sample(app, minute / 60));
                const Sample& row = samples.back();
                std::printf("%6d | %9lld | %7d | %7d | %8d\n", row.hour, row.rss_kib, row.files, row.threads,
                            row.checks);
                std::fflush(stdout);
            }
        }
    }

    std::vector<Sample> samples;
};

TEST_F(LongRun, TwentyFourHoursKeepMemoryFilesAndThreadsLevel) {
    ASSERT_FALSE(demo_site().base_url().empty()) << "the demo site did not start";
    auto app = make_app();
    std::printf("Stunde | RSS (KiB) | Dateien | Threads | Abfragen\n");
    const auto started = steady_clock::now();
    // Queued before the start, so the day runs once the main loop does.
    AppProbe(*app).queue_ui([&] {
        QTimer::singleShot(0, [&] {
            live_through_the_day(*app);
            app->quit_app();
        });
    });
    app->start(false);
    const double real_seconds = duration<double>(steady_clock::now() - started).count();

    ASSERT_EQ(samples.size(), static_cast<std::size_t>(HOURS));
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    const std::string text = log.text();
    const int failed = occurrences(text, "Abruf fehlgeschlagen");
    const int manual = occurrences(text, "Abruf abgeschlossen | manuell=True");
    std::printf("Echtzeit: %.0f s | Abfragen: %d, davon manuell %d, fehlgeschlagen %d | Erinnerungen: %d | "
                "Ansagen: %zu | Archivgrenze angewendet: %d-mal\n",
                real_seconds, last.checks, manual, failed,
                occurrences(text, "Sound-Erinnerung ausgelöst"), speech->attempts().size(),
                occurrences(text, "Archivgrenze angewendet"));
    std::printf("RSS: %lld KiB in Stunde 1, %lld KiB in Stunde %d (%+lld KiB)\n", first.rss_kib, last.rss_kib,
                last.hour, last.rss_kib - first.rss_kib);
    EXPECT_LE(last.rss_kib - first.rss_kib, RSS_GROWTH_LIMIT_KIB);
    EXPECT_LE(last.files, first.files);
    EXPECT_LE(last.threads, first.threads);
    EXPECT_EQ(manual, (USER_UNTIL - USER_FROM) / minutes(CHECK_NOW_EVERY_MINUTES));
    EXPECT_GT(last.checks, manual) << "the plan checks too";
    EXPECT_EQ(failed, 0) << "every check reached the demo site";
}

}  // namespace
}  // namespace tevlo::app
