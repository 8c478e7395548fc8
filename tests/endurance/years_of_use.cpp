// Years of everyday use in minutes: the application object on manual timers
// and a fake clock, built as the application tests build it, every check a
// real fetch from the demo site. The site publishes 30 articles and 100
// reader comments a day between 06:00 and 22:00, each quarter hour's share
// dated by the same fake clock (POST /publish), so the program meets the
// news it would meet at that hour. The program checks twice a day, at 02:00
// and 14:00, each check running at its moment; the user reads what each
// check brought and makes an error report now and then.
//
// Two checks a day see everything the site publishes (the front page keeps
// 22 cards, the comments list 60). Five, the smallest plan, would make the
// two years last half an hour: at the entry-times bound a check costs about
// a third of a second, most of it reading and writing that file.
//
// At the end of every period it notes the size of each stored file, what a
// check cost in CPU time of the process and in time the interface thread was
// busy with its outcome (merge, archive cap, entry-times record, saves), and
// resident memory; every stored file is held to its bound
// (docs/reliability.md). Three weeks run in CTest and fill the archive and
// the report folder; two years (scripts/long-run --years) also fill the
// entry-times file and rotate the log, and must stay level after the third
// month.

#include "core/json_text.h"
#include "core/paths.h"
#include "endurance/endurance.h"
#include "text/dates.h"
#include "news/known_entry_times.h"
#include "persistence/archive.h"

#include <QTimer>

#include <gtest/gtest.h>
#include <httplib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tevlo::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using endurance::demo_site;
using endurance::finish_check;
using endurance::resident_kib;

// From the start at 14:00: at 02:00 and 14:00.
constexpr hours CHECK_INTERVAL{12};
constexpr int CHECKS_PER_DAY = static_cast<int>(days(1) / CHECK_INTERVAL);
constexpr int ARTICLES_PER_DAY = 30;
constexpr int COMMENTS_PER_DAY = 100;
constexpr hours PUBLISHING_FROM{6};
constexpr hours PUBLISHING_UNTIL{22};
constexpr minutes PUBLISHING_STEP{15};
constexpr int PUBLISHING_STEPS = static_cast<int>((PUBLISHING_UNTIL - PUBLISHING_FROM) / PUBLISHING_STEP);
constexpr hours REPORT_TIME{12};
// What the demo site lists besides the comments: the cards of its front page
// and the entries of its service pages.
constexpr std::size_t FRONT_PAGE_CARDS = 22;
constexpr std::size_t SERVICE_ENTRIES_LISTED = 13;
// Level means: files at most twice, a check's CPU time at most four times and
// the interface thread's share (wall time, so a busy machine shows in it) at
// most ten times what they were after the third month, memory at most 16 MiB
// above it.
constexpr std::uintmax_t FILE_GROWTH_FACTOR = 2;
constexpr double CPU_GROWTH_FACTOR = 4;
constexpr double INTERFACE_GROWTH_FACTOR = 10;
constexpr long long RSS_GROWTH_LIMIT_KIB = 16 * 1024;
constexpr std::size_t MOST_HELD_ENTRIES = core::MAX_STORED_TIMELINE_ENTRY_COUNT;
constexpr std::size_t MOST_LOG_FILES = core::LOG_BACKUP_COUNT + 1;
constexpr std::uintmax_t MOST_LOG_BYTES = MOST_LOG_FILES * core::LOG_MAX_BYTES;
// A ZIP and its mail draft each.
constexpr std::size_t MOST_REPORT_FILES = 2 * core::MAX_ERROR_REPORTS;

struct Length {
    int days;
    int days_per_row;
    int report_every_days;
};

// Median and largest value, in milliseconds.
struct Spread {
    double median = 0;
    double max = 0;
};

Spread spread_of(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

struct Row {
    int day;
    std::uintmax_t settings;
    std::uintmax_t archive;
    std::uintmax_t entry_times;
    std::size_t entry_time_items;
    endurance::FolderSize logs;
    endurance::FolderSize reports;
    // Current and archived entries.
    std::size_t held;
    int checks;
    Spread check_cpu;
    Spread interface_busy;
    long long rss_kib;
};

double milliseconds_of(nanoseconds span) { return duration<double, std::milli>(span).count(); }

double kib_of(std::uintmax_t bytes) { return static_cast<double>(bytes) / 1024; }

nanoseconds process_cpu_time() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return seconds(now.tv_sec) + nanoseconds(now.tv_nsec);
}

// The share of a day's `count` that falls to the given step of its publishing hours.
int share_of_step(int count, int step) {
    return (step + 1) * count / PUBLISHING_STEPS - step * count / PUBLISHING_STEPS;
}

std::size_t entry_count(const news::EntryLists& lists) {
    return lists.articles.size() + lists.comments.size() + lists.service_entries.size();
}

class YearsOfUse : public AppTest {
protected:
    // The site's addresses are read once, before the first fixture is built.
    static void SetUpTestSuite() { demo_site(); }

    YearsOfUse() {
        // A user who went through the set-up; sound stays on, so reminders
        // and announcements run.
        platform::open_file_hive(hive_file, [](const std::string&) {})
            ->write_values(std::string(core::REGISTRY_APP_KEY), {{"SetupWizardCompleted", platform::RegValue::dword(1)}});
        start_time = local_days{year{2026} / December / 15} + hours(14);
    }

    // The program reads the interval when it is made.
    std::unique_ptr<TevloNewsWatcherApp> make_checking_app() {
        setenv(core::CHECK_INTERVAL_VARIABLE, std::to_string(seconds(CHECK_INTERVAL).count()).c_str(), 1);
        auto app = make_app();
        unsetenv(core::CHECK_INTERVAL_VARIABLE);
        return app;
    }

    // Publishes on the site, dated now by the program's clock.
    bool publish(int articles, int comments) {
        const auto moment = floor<seconds>(core::real_time_of(clock->now()));
        const std::string at = text::format_iso_second(local_seconds(moment.time_since_epoch())) + "Z";
        const auto answer = publisher.Post("/publish?articles=" + std::to_string(articles) +
                                           "&comments=" + std::to_string(comments) + "&at=" + at);
        published_articles += articles;
        published_comments += comments;
        return answer && answer->status == 200;
    }

    Row measure(TevloNewsWatcherApp& app, int day) {
        AppProbe(app).announcer().wait_until_quiet();
        const fs::path data = core::_resolve_app_data_dir();
        const fs::path entry_times = data / core::KNOWN_ENTRY_TIMES_FILENAME;
        const nlohmann::ordered_json times = news::read_known_entry_time_payload(entry_times);
        Row row{
            .day = day,
            .settings = fs::file_size(hive_file),
            .archive = fs::file_size(data / core::ARCHIVE_FILENAME),
            .entry_times = fs::file_size(entry_times),
            .entry_time_items = times.at("entries").size(),
            .logs = endurance::folder_size(core::get_logger().active_file().parent_path()),
            .reports = endurance::folder_size(data / core::REPORT_DIRNAME),
            .held = entry_count(AppProbe(app).settings().entries),
            .checks = static_cast<int>(check_cpu_ms.size()),
            .check_cpu = spread_of(check_cpu_ms),
            .interface_busy = spread_of(interface_ms),
            .rss_kib = resident_kib(),
        };
        check_cpu_ms.clear();
        interface_ms.clear();
        return row;
    }

    // The bounds of docs/reliability.md, "Stored files and their bounds".
    void expect_within_bounds(const Row& row) {
        SCOPED_TRACE("day " + std::to_string(row.day));
        EXPECT_LE(row.held, MOST_HELD_ENTRIES);
        EXPECT_LE(entry_count(persistence::_load_archive_entries_from_file(core::_resolve_app_data_dir() / core::ARCHIVE_FILENAME)),
                  MOST_HELD_ENTRIES);
        EXPECT_LE(row.entry_time_items, row.held + core::MAX_OTHER_ENTRY_TIMES);
        EXPECT_LE(row.logs.files, MOST_LOG_FILES);
        EXPECT_LE(row.logs.bytes, MOST_LOG_BYTES);
        EXPECT_LE(row.reports.files, MOST_REPORT_FILES);
        // The settings hold the current entries only, as many as the site lists.
        const auto hive = platform::open_file_hive(hive_file, [](const std::string&) {});
        const std::string key(core::REGISTRY_APP_KEY);
        const auto stored = [&](std::string_view name) {
            const auto value = hive->read_value(key, std::string(name));
            const auto list = value ? core::parse_json_bounded(std::get<std::string>(value->data)) : std::nullopt;
            return list ? list->size() : 0;
        };
        EXPECT_LE(stored(settings::SETTINGS_VALUE_NAMES::articles), FRONT_PAGE_CARDS);
        EXPECT_LE(stored(settings::SETTINGS_VALUE_NAMES::comments), static_cast<std::size_t>(endurance::RECENT_COMMENTS));
        EXPECT_LE(stored(settings::SETTINGS_VALUE_NAMES::service_entries), SERVICE_ENTRIES_LISTED);
        const std::size_t values = hive->enumerate_values(key).size();
        if (settings_values == 0) settings_values = values;
        EXPECT_EQ(values, settings_values);
    }

    static void print_header() {
        std::printf("  Tag | Einst. KB | Archiv KB | Zeitdaten KB (Einträge) | Protokoll KB (Dateien) | "
                    "Berichte KB (Dateien) | Abfragen | CPU/Abfrage ms Median/Max | UI-Thread ms Median/Max | "
                    "RSS MiB\n");
    }

    static void print(const Row& row) {
        std::printf("%5d | %9.1f | %9.1f | %12.1f (%6zu) | %13.1f (%2zu) | %12.1f (%2zu) | %8d | %11.1f / %7.1f | "
                    "%10.1f / %7.1f | %7.1f\n",
                    row.day, kib_of(row.settings), kib_of(row.archive), kib_of(row.entry_times), row.entry_time_items,
                    kib_of(row.logs.bytes), row.logs.files, kib_of(row.reports.bytes), row.reports.files, row.checks,
                    row.check_cpu.median, row.check_cpu.max, row.interface_busy.median, row.interface_busy.max,
                    static_cast<double>(row.rss_kib) / 1024);
        std::fflush(stdout);
    }

    // One minute of the program's time. A check due within it runs at its
    // moment and ends there, as a real check ends within seconds, so the
    // next one keeps its distance.
    void live_minute(TevloNewsWatcherApp& app) {
        checks::CheckScheduler& scheduler = AppProbe(app).scheduler();
        const core::RealTime end = clock->real_now() + minutes(1);
        while (clock->real_now() < end) {
            const std::optional<core::RealTime> due = scheduler.due();
            const core::RealTime stop = due && *due > clock->real_now() && *due < end ? *due : end;
            const nanoseconds cpu_before = process_cpu_time();
            timers->advance((stop - clock->real_now()).count());
            if (!scheduler.check_running()) continue;
            const std::optional<nanoseconds> busy = finish_check(app);
            ASSERT_TRUE(busy.has_value()) << "the outcome of the check never came";
            check_cpu_ms.push_back(milliseconds_of(process_cpu_time() - cpu_before));
            interface_ms.push_back(milliseconds_of(*busy));
            failed += AppProbe(app).fetch_status() == core::FetchStatus::active ? 0 : 1;
            // The user reads what the check brought, which ends blinking and reminders.
            app.mark_all_articles_read();
        }
    }

    // The years, run from inside the program's own main loop, a minute at a time.
    void live_through(TevloNewsWatcherApp& app, const Length& length) {
        const local_days first_day = floor<days>(clock->now());
        for (int minute = 1; minute <= length.days * 24 * 60; ++minute) {
            const auto now = floor<minutes>(clock->now());
            const auto time_of_day = now - floor<days>(now);
            const int day = static_cast<int>((floor<days>(now) - first_day).count());
            if (time_of_day >= PUBLISHING_FROM && time_of_day < PUBLISHING_UNTIL &&
                time_of_day % PUBLISHING_STEP == minutes(0)) {
                const int step = static_cast<int>((time_of_day - PUBLISHING_FROM) / PUBLISHING_STEP);
                ASSERT_TRUE(publish(share_of_step(ARTICLES_PER_DAY, step), share_of_step(COMMENTS_PER_DAY, step)))
                    << "day " << day;
            }
            if (time_of_day == REPORT_TIME && day % length.report_every_days == 0) {
                app.report_issue();
                ++reports;
            }
            live_minute(app);
            ASSERT_FALSE(HasFatalFailure()) << "day " << day;
            if (minute % (length.days_per_row * 24 * 60) == 0) {
                rows.push_back(measure(app, minute / (24 * 60)));
                print(rows.back());
                expect_within_bounds(rows.back());
            }
        }
    }

    // Runs the program through `length` and returns its table.
    std::vector<Row> run(const Length& length) {
        EXPECT_FALSE(demo_site().base_url().empty()) << "the demo site did not start";
        auto app = make_checking_app();
        prompts->yes_answer = true;
        // The day's first article, so the comments of the first quarter hour have one.
        EXPECT_TRUE(publish(1, 0));
        print_header();
        const auto started = steady_clock::now();
        // Queued before the start, so the years run once the main loop does.
        AppProbe(*app).queue_ui([&] {
            QTimer::singleShot(0, [&] {
                live_through(*app, length);
                app->quit_app();
            });
        });
        app->start(false);
        const double real_seconds = duration<double>(steady_clock::now() - started).count();
        int checks = 0;
        for (const Row& row : rows) checks += row.checks;
        std::printf("Echtzeit: %.0f s | Tage: %d | Abfragen: %d, fehlgeschlagen %d | veröffentlicht: %d Artikel, "
                    "%d Kommentare | Fehlerberichte: %d\n",
                    real_seconds, length.days, checks, failed, published_articles, published_comments, reports);
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(length.days / length.days_per_row));
        EXPECT_EQ(checks, length.days * CHECKS_PER_DAY);
        EXPECT_EQ(failed, 0) << "every check reached the demo site";
        return rows;
    }

    httplib::Client publisher{"127.0.0.1", demo_site().port()};
    std::vector<double> check_cpu_ms;
    std::vector<double> interface_ms;
    std::vector<Row> rows;
    std::size_t settings_values = 0;
    int published_articles = 0;
    int published_comments = 0;
    int reports = 0;
    int failed = 0;
};

TEST_F(YearsOfUse, ThreeWeeksKeepEveryStoredFileWithinItsBound) {
    const std::vector<Row> table = run({.days = 21, .days_per_row = 7, .report_every_days = 1});
    ASSERT_FALSE(table.empty());
    // Three weeks fill the archive and the report folder; the entry times
    // and the log stay below their bounds, which the two years reach.
    EXPECT_EQ(table.back().held, MOST_HELD_ENTRIES);
    EXPECT_EQ(table.back().reports.files, MOST_REPORT_FILES);
}

TEST_F(YearsOfUse, TwoYearsStayWithinTheBoundsAndLevel) {
    const std::vector<Row> table = run({.days = 720, .days_per_row = 30, .report_every_days = 7});
    ASSERT_GE(table.size(), 3U);
    const Row& settled = table[2];
    const Row& last = table.back();
    // Two checks a day write under a megabyte of log a year: it is rotated,
    // but does not fill its six files.
    EXPECT_EQ(last.held, MOST_HELD_ENTRIES);
    EXPECT_GE(last.entry_time_items, core::MAX_OTHER_ENTRY_TIMES);
    EXPECT_GE(last.logs.files, 2U);
    EXPECT_EQ(last.reports.files, MOST_REPORT_FILES);

    EXPECT_LE(last.settings, FILE_GROWTH_FACTOR * settled.settings);
    EXPECT_LE(last.archive, FILE_GROWTH_FACTOR * settled.archive);
    EXPECT_LE(last.entry_times, FILE_GROWTH_FACTOR * settled.entry_times);
    EXPECT_LE(last.check_cpu.median, CPU_GROWTH_FACTOR * settled.check_cpu.median);
    EXPECT_LE(last.interface_busy.median, INTERFACE_GROWTH_FACTOR * settled.interface_busy.median);
    EXPECT_LE(last.rss_kib, settled.rss_kib + RSS_GROWTH_LIMIT_KIB);
}

}  // namespace
}  // namespace tevlo::app
