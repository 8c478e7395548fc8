/*
 * Measures reading a front page at three levels: gumbo's parse alone, the extraction of articles
 * and comments from a page in memory, and whole fetches over HTTP. The fetches run against a demo
 * server process that lives as long as the benchmark function. An untimed first fetch fills the
 * cached lists, and the validators it returns decide whether later fetches can be answered with
 * 304 or receive the full page.
 */
#include "demo/server_process.h"
#include "front_page_fixture.h"
#include "news/front_page.h"
#include "news/news_service.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <cstdint>
#include <string>

namespace {

using namespace tevlo;

// Shared by the two in-memory benchmarks and built before their loops start, so its construction
// is not timed.
const std::string& front_page() {
    static const std::string html = benchmarks::front_page_html();
    return html;
}

// The floor: gumbo's own parse of the page, nothing read from it.
void BM_GumboBareParse(benchmark::State& state) {
    const std::string& html = front_page();
    for (auto _ : state) {
        GumboOutput* output = gumbo_parse(html.c_str());
        benchmark::DoNotOptimize(output);
        // Releases the tree in the same pass; otherwise memory would grow with the number of
        // iterations.
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_GumboBareParse)->Unit(benchmark::kMillisecond);

// Articles and recent comments as a check reads them from the front page:
// one parse, both lists.
void BM_ExtractArticlesAndComments(benchmark::State& state) {
    const std::string& html = front_page();
    std::size_t articles = 0;
    std::size_t comments = 0;
    for (auto _ : state) {
        const news::html::Document page(html);
        articles = news::_parse_articles_from_page(page, std::nullopt, "https://news.tevlo.example/").size();
        comments = news::_parse_recent_comments_from_page(page, std::nullopt, "https://news.tevlo.example/").size();
        benchmark::DoNotOptimize(articles + comments);
    }
    // Guards the figure: a parser that finds fewer entries would appear faster, so wrong counts
    // end in an error.
    if (articles != 100 || comments != 100) {
        state.SkipWithError("the parsers missed part of the front page");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_ExtractArticlesAndComments)->Unit(benchmark::kMillisecond);

// The usual check: the previous lists are cached, so no article page is loaded.
void fetch_with_cache(benchmark::State& state, bool send_validators) {
    // The demo site on a free port for as long as the benchmark runs.
    const demo::ServerProcess server(TEVLO_DEMO_SERVER_PATH, {"--port", "0"}, true);
    // An empty address means there is nothing to fetch from. The return keeps the setup below from
    // running against it.
    if (server.base_url().empty()) {
        state.SkipWithError("the demo server did not start");
        return;
    }
    const core::SiteAddresses site = core::make_site_addresses(server.base_url(), server.base_url());
    news::FetchRequest request;
    // A path that should not exist, so that entry times stored on the machine do not influence the
    // run.
    request.known_entry_times_path = "/nonexistent/entry-times.json";
    news::NewsSession warm_up(site);
    // Fetched once outside the loop, to obtain the lists and validators of a previous check.
    const news::NewsFetchResult previous = news::fetch_latest_articles(request, warm_up);
    request.cached_articles = previous.articles;
    request.cached_comments = previous.comments;
    request.cached_service_entries = previous.service_entries;
    // With the validators the demo server finds its tag unchanged and answers 304 without a body.
    // Without them it sends the whole page, though the content is the same.
    if (send_validators) {
        request.etag = previous.etag;
        request.last_modified = previous.last_modified;
    }
    for (auto _ : state) {
        // A new session per pass, so one fetch does not profit from the session of the one before.
        news::NewsSession session(site);
        benchmark::DoNotOptimize(news::fetch_latest_articles(request, session).articles.size());
    }
}

void BM_FetchNotModified(benchmark::State& state) { fetch_with_cache(state, true); }
// Real time, because a fetch mostly waits for another process, which this process's CPU time would
// leave out.
BENCHMARK(BM_FetchNotModified)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FetchChangedFrontPage(benchmark::State& state) { fetch_with_cache(state, false); }
BENCHMARK(BM_FetchChangedFrontPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
