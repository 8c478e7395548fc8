#include "checks/check_planning.h"
#include "checks/result_merge.h"
#include "persistence/archive.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace tevlo;
using namespace std::chrono;

const local_seconds NOW = local_days{year{2026} / December / 15} + 9h + 5min;

// A planning step with the densest shipped profile.
void BM_PlanNextCheck(benchmark::State& state) {
    const auto schedules = std::filesystem::path(TEVLO_SOURCE_DIR) / "resources" / "schedules";
    const auto profile = checks::load_schedule_profile(schedules, 90);
    const checks::RandomSource middle = [](long long low, long long high) { return (low + high) / 2; };
    for (auto _ : state) {
        benchmark::DoNotOptimize(checks::plan_next_check(*profile, NOW, NOW - 1h, middle).target);
    }
}
BENCHMARK(BM_PlanNextCheck)->Unit(benchmark::kMicrosecond);

// 100 articles, 100 comments and 100 service entries held; the result brings
// the same number with a tenth of them new.
news::EntryLists held_entries(int offset) {
    news::EntryLists lists;
    for (int i = offset; i < offset + 100; ++i) {
        const std::string n = std::to_string(i);
        news::Article article;
        article.title = "Artikel " + n;
        article.url = "https://news.tevlo.example/artikel-" + n + "/";
        article.published_iso = "2026-12-14T10:00";
        lists.articles.push_back(article);
        news::RecentComment comment;
        comment.author = "Leser " + n;
        comment.article_title = article.title;
        comment.article_url = article.url;
        comment.comment_url = article.url + "#comment-" + n;
        comment.comment_id = comment.comment_url;
        lists.comments.push_back(comment);
        news::ServiceEntry entry;
        entry.category = i % 3 == 0 ? "meetings" : "jobs";
        entry.category_label = i % 3 == 0 ? "Sitzung" : "Job";
        entry.title = "Eintrag " + n;
        entry.url = "https://news.tevlo.example/jobs-2/";
        entry.entry_id = "id-" + n;
        entry.event_iso = i % 3 == 0 ? "2026-12-20T19:00" : "";
        lists.service_entries.push_back(entry);
    }
    return lists;
}

void BM_MergeFetchResult(benchmark::State& state) {
    const news::EntryLists previous = held_entries(0);
    news::EntryLists found = held_entries(10);
    news::NewsFetchResult result;
    result.articles = found.articles;
    result.comments = found.comments;
    result.service_entries = found.service_entries;
    result.service_categories_checked = {"jobs", "homes", "meetings"};
    const std::set<std::string> topics = {"news", "jobs", "homes", "meetings", "comments"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(checks::merge_fetch_result(previous, result, topics, NOW).counts.articles);
    }
}
BENCHMARK(BM_MergeFetchResult)->Unit(benchmark::kMicrosecond);

// 200 current and 200 archived entries cut down to 300.
void BM_EnforceArchiveLimit(benchmark::State& state) {
    news::EntryLists lists = held_entries(0);
    news::EntryLists archived = held_entries(1000);
    for (auto& article : archived.articles) checks::_archive_article(article, "2026-12-14T12:00:00");
    for (auto& comment : archived.comments) checks::_archive_comment(comment, "2026-12-13T12:00:00");
    lists.articles.insert(lists.articles.end(), archived.articles.begin(), archived.articles.end());
    lists.comments.insert(lists.comments.end(), archived.comments.begin(), archived.comments.end());
    lists.service_entries.resize(0);
    for (auto _ : state) {
        news::EntryLists working = lists;
        benchmark::DoNotOptimize(tevlo::persistence::_enforce_archive_limit(working));
    }
}
BENCHMARK(BM_EnforceArchiveLimit)->Unit(benchmark::kMicrosecond);

}  // namespace
