/*
 * Times three steps of a check in memory, without network or disk writes: planning the next check,
 * merging a fetch result into held lists, and cutting an archive to its limit. Input is built
 * before the timed loop, so that fixture costs stay out of the figures. The fixed clock and the
 * fixed entry numbers give repeated runs the same work.
 */
#include "checks/check_planning.h"
#include "checks/result_merge.h"
#include "core/app_metadata.h"
#include "entry_fixture.h"
#include "persistence/archive.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace tevlo;
using namespace std::chrono;

// 09:05 on 15 December 2026, without a time zone. A real clock would let the planned times differ
// between runs.
const local_seconds NOW = local_days{year{2026} / December / 15} + 9h + 5min;

// A planning step with the densest shipped profile.
void BM_PlanNextCheck(benchmark::State& state) {
    const auto schedules = std::filesystem::path(TEVLO_SOURCE_DIR) / "resources" / "schedules";
    const auto profile = checks::load_schedule_profile(schedules, 90);
    // The midpoint stands in for a random draw, so iterations do equal work: for 10 and 20 it
    // returns 15.
    const checks::RandomSource middle = [](long long low, long long high) { return (low + high) / 2; };
    for (auto _ : state) {
        benchmark::DoNotOptimize(checks::plan_next_check(*profile, NOW, NOW - 1h, middle).target);
    }
}
BENCHMARK(BM_PlanNextCheck)->Unit(benchmark::kMicrosecond);

// 300 entries held; the result brings the same number with a tenth of them new.
void BM_MergeFetchResult(benchmark::State& state) {
    const news::EntryLists previous = tevlo::benchmarks::held_entries(0);
    // Numbers 10 to 109 against 0 to 99 held: 90 overlap in each list and 10 are new.
    news::EntryLists found = tevlo::benchmarks::held_entries(10);
    news::NewsFetchResult result;
    result.articles = found.articles;
    result.comments = found.comments;
    result.service_entries = found.service_entries;
    result.service_categories_checked = {"jobs", "homes", "meetings"};
    const core::TopicSet topics(core::TIMELINE_TOPICS.begin(), core::TIMELINE_TOPICS.end());
    for (auto _ : state) {
        benchmark::DoNotOptimize(checks::merge_fetch_result(previous, result, topics, NOW).counts.articles);
    }
}
BENCHMARK(BM_MergeFetchResult)->Unit(benchmark::kMicrosecond);

// 200 current and 200 archived entries cut down to 300.
void BM_EnforceArchiveLimit(benchmark::State& state) {
    news::EntryLists lists = tevlo::benchmarks::held_entries(0);
    // Starting at 1000 keeps these numbers apart from 0 to 99, so no URL occurs in both sets.
    news::EntryLists archived = tevlo::benchmarks::held_entries(1000);
    for (auto& article : archived.articles) checks::_archive_article(article, "2026-12-14T12:00:00");
    for (auto& comment : archived.comments) checks::_archive_comment(comment, "2026-12-13T12:00:00");
    lists.articles.insert(lists.articles.end(), archived.articles.begin(), archived.articles.end());
    lists.comments.insert(lists.comments.end(), archived.comments.begin(), archived.comments.end());
    // Dropping the service entries leaves 200 articles and 200 comments, the 400 entries to be
    // cut.
    lists.service_entries.resize(0);
    for (auto _ : state) {
        // A fresh copy per pass, since a list that is already cut would leave nothing to do. The
        // copying is part of the measured time.
        news::EntryLists working = lists;
        benchmark::DoNotOptimize(tevlo::persistence::_enforce_archive_limit(working));
    }
}
BENCHMARK(BM_EnforceArchiveLimit)->Unit(benchmark::kMicrosecond);

}  // namespace
