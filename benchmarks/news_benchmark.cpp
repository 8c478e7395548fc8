#include "front_page_fixture.h"
#include "news/front_page.h"
#include "news/news_service.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>

namespace {

using namespace tevlo;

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
    if (articles != 100 || comments != 100) {
        state.SkipWithError("the parsers missed part of the front page");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_ExtractArticlesAndComments)->Unit(benchmark::kMillisecond);

// The demo site on a free port for as long as the benchmark runs.
class DemoServer {
public:
    DemoServer() {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char program[] = TEVLO_DEMO_SERVER_PATH;
        char port_flag[] = "--port";
        char any_port[] = "0";
        char* argv[] = {program, port_flag, any_port, nullptr};
        const bool started = posix_spawn(&pid_, program, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The server prints its address on the first line once it listens.
        char line[256] = {};
        ssize_t got = 0;
        while (started && url_.find('\n') == std::string::npos && (got = read(out[0], line, sizeof line)) > 0) {
            url_.append(line, static_cast<std::size_t>(got));
        }
        close(out[0]);
        url_.erase(url_.find_first_of("\r\n") == std::string::npos ? url_.size() : url_.find_first_of("\r\n"));
        if (!started) {
            pid_ = -1;
        }
    }
    ~DemoServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;
    const std::string& url() const { return url_; }

private:
    pid_t pid_ = -1;
    std::string url_;
};

// The usual check: the previous lists are cached, so no article page is loaded.
void fetch_with_cache(benchmark::State& state, bool send_validators) {
    DemoServer server;
    if (server.url().empty()) {
        state.SkipWithError("the demo server did not start");
        return;
    }
    const app::SiteAddresses site = app::make_site_addresses(server.url(), server.url());
    news::FetchRequest request;
    request.known_entry_times_path = "/nonexistent/entry-times.json";
    news::NewsSession warm_up(site);
    const news::NewsFetchResult previous = news::fetch_latest_articles(request, warm_up);
    request.cached_articles = previous.articles;
    request.cached_comments = previous.comments;
    request.cached_service_entries = previous.service_entries;
    if (send_validators) {
        request.etag = previous.etag;
        request.last_modified = previous.last_modified;
    }
    for (auto _ : state) {
        news::NewsSession session(site);
        benchmark::DoNotOptimize(news::fetch_latest_articles(request, session).articles.size());
    }
}

void BM_FetchNotModified(benchmark::State& state) { fetch_with_cache(state, true); }
BENCHMARK(BM_FetchNotModified)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FetchChangedFrontPage(benchmark::State& state) { fetch_with_cache(state, false); }
BENCHMARK(BM_FetchChangedFrontPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
