/*
 * Runs complete news fetches against a local HTTP server and checks both the requests that arrive
 * and the result that comes back. The fixture serves a front page, article pages, service pages
 * and a file of known times; a test changes the fixture's fields first and fetches afterwards,
 * because the session takes the addresses and timeouts when it is built. The front page is fetched
 * first, and what it and the caches leave open decides which further pages are requested. Many
 * tests therefore compare the exact list of targets, so a changed request order fails here even if
 * the result stays the same.
 */
#include "news/news_service.h"
#include "support/http_test_server.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <thread>

namespace tevlo::news {
namespace {

using namespace std::chrono_literals;

// A small news site on the test server: its front page answers as the test
// scripts it, and every page request is recorded in order.
class FetchTest : public ::testing::Test {
protected:
    // Must stay declared before site, whose initialiser asks the server for its URLs; members are
    // initialised in order of declaration.
    tevlo::testing::HttpTestServer server;
    core::SiteAddresses site = core::make_site_addresses(server.url("/news/"), server.url("/maker/"));
    // Long enough for a local server. The limit for the whole check keeps its default, and the
    // deadline test sets it.
    FetchTimeouts timeouts{.front_page = 2s, .detail_page = 2s, .service_page = 2s, .known_entry_times = 2s};

    // Read when a request arrives, so a new value takes effect on the next fetch without
    // registering the handler again.
    int front_status = 200;
    std::string front_body = front_page();
    // How the front page answers; tests may replace it before they fetch.
    httplib::Server::Handler front_handler = [this](const httplib::Request&, httplib::Response& response) {
        response.status = front_status;
        // Validators and a body go out with a 200 only. A scripted 304 therefore brings no new
        // validators, and the result has to keep those of the request.
        if (front_status == 200) {
            response.set_header("ETag", "\"v2\"");
            response.set_header("Last-Modified", "Mon, 14 Dec 2026 10:00:00 GMT");
            response.set_content(front_body, "text/html; charset=utf-8");
        }
    };

    // The first card carries an exact time, the second just a date, so the second needs its
    // article page. Both comments lack a time and point to the same article, so one load of that
    // page has to serve both.
    static std::string front_page() {
        return R"(<html><body>
          <article class="item-list"><h2 class="post-box-title"><a href="/news/hafenfest/">Hafenfest</a></h2>
            <time datetime="2026-12-14T09:30:00+01:00">14. Dezember 2026</time></article>
          <article class="item-list"><h2 class="post-box-title"><a href="/news/faehre/">Neue Fähre</a></h2>
            <span class="tie-date">13. Dezember 2026</span></article>
          <div class="widget_recent_comments"><ul>
            <li><span class="comment-author-link">Anna</span> bei <a href="/news/hafenfest/#comment-1">Hafenfest</a></li>
            <li>Peter zu <a href="/news/hafenfest/#comment-2">Hafenfest</a></li>
          </ul></div></body></html>)";
    }

    // Under a megabyte, but hundreds of thousands of elements.
    static std::string too_many_parts() {
        // 300000 times three bytes make 900000 bytes. What the page exceeds is a limit on its
        // elements, and the front page test expects another message for it than for a body over
        // the byte cap.
        std::string page;
        for (int i = 0; i < 300000; ++i) page += "<p>";
        return page;
    }

    void SetUp() override {
        // A full fetch sends seven requests, and one test expects them all on one connection, so
        // the server must not close it earlier.
        server.server().set_keep_alive_max_count(100);
        // Goes through the member instead of registering it directly, so that a handler assigned
        // later in a test is the one that answers.
        server.on_get("/news/", [this](const httplib::Request& request, httplib::Response& response) {
            front_handler(request, response);
        });
        // The meta element supplies the time that the front page card lacks.
        server.serve("/news/faehre/",
                     R"(<html><head><meta property="article:published_time" content="2026-12-13T07:15:00+01:00">
                        </head><body>Text</body></html>)",
                     "text/html; charset=utf-8");
        // The two comments give their times in different forms, one as a datetime attribute and
        // one as German text, so both ways of reading are covered.
        server.serve("/news/hafenfest/", R"(<html><body><ol>
                        <li id="comment-1"><time datetime="2026-12-14T11:00:00+01:00">heute</time></li>
                        <li id="comment-2"><div class="comment-meta">14.12.2026 um 12:30</div></li></ol></body></html>)",
                     "text/html; charset=utf-8");
        serve_service_pages();
        // The published list of known times exists but is empty, so it supplies no time and the
        // page loads still happen.
        server.serve("/maker/tevlo-software/TevloNewsTray/entry-times.json", R"({"schema": 1, "entries": []})",
                     "application/json");
    }

    void serve_service_pages() {
        server.serve("/news/jobs-2/", "<article><p>14.12.2026</p><p>Koch (m/w/d)</p></article>",
                     "text/html; charset=utf-8");
        server.serve("/news/wohnungen-zur-dauermiete/", "<article><p>12.12.2026</p><p>2 Zimmer</p></article>",
                     "text/html; charset=utf-8");
        // The date and the time of the meeting stand in separate paragraphs and must be joined to
        // 2026-12-17T19:00.
        server.serve("/news/bekanntmachungen/",
                     "<article><p>Sitzung des Bauausschusses am</p><p>17.12.2026</p><p>19:00 Uhr</p></article>",
                     "text/html; charset=utf-8");
    }

    NewsFetchResult fetch(const FetchRequest& request) {
        // A new session for each call picks up the current site and timeouts. Connections are thus
        // shared within one fetch but not between two.
        NewsSession session(site, timeouts);
        return fetch_latest_articles(request, session);
    }

    void expect_error(const FetchRequest& request, std::string_view state, std::string_view message) {
        try {
            fetch(request);
            // Reached only if fetch returned normally. An exception of another type passes the
            // handler below and fails the test through GoogleTest.
            ADD_FAILURE() << "no error";
        } catch (const NewsServiceError& error) {
            EXPECT_EQ(core::to_string(error.status()), state);
            EXPECT_EQ(error.what(), message);
        }
    }
};

TEST_F(FetchTest, AFreshPageIsParsedAndCompletedInOrder) {
    const NewsFetchResult result = fetch({});

    // The known times come straight after the front page, because they can make page loads
    // needless. The hafenfest page appears once although two comments need it.
    EXPECT_EQ(server.targets(), (std::vector<std::string>{
                                    "/news/",
                                    "/maker/tevlo-software/TevloNewsTray/entry-times.json",
                                    "/news/faehre/",
                                    "/news/hafenfest/",
                                    "/news/jobs-2/",
                                    "/news/wohnungen-zur-dauermiete/",
                                    "/news/bekanntmachungen/",
                                }));
    const auto requests = server.requests();
    EXPECT_EQ(requests[0].header("User-Agent"), USER_AGENT);
    EXPECT_EQ(requests[0].header("Accept"), PAGE_ACCEPT_HEADER);
    // Without validators in the request the headers must be absent; the helper gives an empty
    // string for that.
    EXPECT_EQ(requests[0].header("If-None-Match"), "");
    EXPECT_EQ(requests[0].header("If-Modified-Since"), "");
    EXPECT_EQ(requests[1].header("Accept"), "application/json");
    // The client's port changes with a new connection, so equal ports on the first and the last
    // request point to a reused one.
    EXPECT_EQ(requests.front().remote_port, requests.back().remote_port) << "one connection for the whole fetch";

    ASSERT_EQ(result.articles.size(), 2U);
    // The card says 09:30 with offset +01:00; the result keeps the local clock time and leaves the
    // offset out.
    EXPECT_EQ(result.articles[0].published_iso, "2026-12-14T09:30");
    EXPECT_EQ(result.articles[1].url, server.url("/news/faehre/"));
    EXPECT_EQ(result.articles[1].published_iso, "2026-12-13T07:15");
    EXPECT_EQ(result.articles[1].published_text, "13.12.2026 07:15 Uhr");
    ASSERT_EQ(result.comments.size(), 2U);
    EXPECT_EQ(result.comments[0].published_iso, "2026-12-14T11:00");
    EXPECT_EQ(result.comments[1].published_iso, "2026-12-14T12:30");
    ASSERT_EQ(result.service_entries.size(), 3U);
    EXPECT_EQ(result.service_entries[0].title, "Koch (m/w/d)");
    EXPECT_EQ(result.service_entries[2].event_iso, "2026-12-17T19:00");
    EXPECT_EQ(result.service_categories_checked, (std::set<std::string>{"jobs", "homes", "meetings"}));
    EXPECT_EQ(result.etag, "\"v2\"");
    EXPECT_EQ(result.last_modified, "Mon, 14 Dec 2026 10:00:00 GMT");
    EXPECT_FALSE(result.not_modified);
}

TEST_F(FetchTest, ExactTimesOfThePreviousFetchSpareThePageLoads) {
    const NewsFetchResult first = fetch({});
    const std::size_t after_first = server.targets().size();
    FetchRequest again;
    again.cached_articles = first.articles;
    again.cached_comments = first.comments;
    // Set but empty, which differs from not set: the first fetch left it unset and asked the
    // server for the list.
    again.known_entry_times = KnownTimes{};
    const NewsFetchResult second = fetch(again);
    // A copy, so that both iterators below belong to the same vector.
    const auto targets = server.targets();
    // Skips the requests of the first fetch. The four that remain are the front page and the
    // service pages, which are read again on each fetch.
    EXPECT_EQ(std::vector<std::string>(targets.begin() + static_cast<std::ptrdiff_t>(after_first), targets.end()),
              (std::vector<std::string>{"/news/", "/news/jobs-2/", "/news/wohnungen-zur-dauermiete/",
                                        "/news/bekanntmachungen/"}))
        << "an empty known-times map is used as it is, cached times need no page";
    EXPECT_EQ(second.articles, first.articles);
    EXPECT_EQ(second.comments, first.comments);
}

TEST_F(FetchTest, NotModifiedReusesTheCacheAndLoadsServicePagesFirst) {
    front_status = 304;
    std::vector<Article> cached(3);
    // Only the first entry gets a date, below. The limit of 1 must cut the list to that entry.
    for (int i = 0; i < 3; ++i) {
        cached[static_cast<std::size_t>(i)].title = "Alt " + std::to_string(i);
        cached[static_cast<std::size_t>(i)].url = server.url("/news/faehre/");
    }
    // Midnight together with a bare date as text counts as not exact, so the article page is still
    // asked and turns it into 07:15.
    cached[0].published_iso = "2026-12-13T00:00";
    cached[0].published_text = "13.12.2026";
    FetchRequest request;
    request.limit = 1;
    request.etag = "\"v1\"";
    request.last_modified = "Sun, 13 Dec 2026 10:00:00 GMT";
    request.cached_articles = cached;
    // A path, even to a missing file, takes the place of the published list, so no request to
    // /maker/ appears among the targets.
    request.known_entry_times_path = "/nonexistent/entry-times.json";

    const NewsFetchResult result = fetch(request);
    // After a 304 the service pages come before the article page, the reverse of the order after a
    // fresh front page.
    EXPECT_EQ(server.targets(),
              (std::vector<std::string>{"/news/", "/news/jobs-2/", "/news/wohnungen-zur-dauermiete/",
                                        "/news/bekanntmachungen/", "/news/faehre/"}));
    EXPECT_EQ(server.requests()[0].header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(server.requests()[0].header("If-Modified-Since"), "Sun, 13 Dec 2026 10:00:00 GMT");
    EXPECT_TRUE(result.not_modified);
    EXPECT_EQ(result.etag, "\"v1\"");
    EXPECT_EQ(result.last_modified, "Sun, 13 Dec 2026 10:00:00 GMT");
    ASSERT_EQ(result.articles.size(), 1U);
    EXPECT_EQ(result.articles[0].title, "Alt 0");
    EXPECT_EQ(result.articles[0].published_iso, "2026-12-13T07:15");
    EXPECT_TRUE(result.comments.empty());
    EXPECT_EQ(result.service_entries.size(), 3U) << "service pages are read beyond the limit";
}

TEST_F(FetchTest, NotModifiedWithoutServicePagesKeepsTheCachedEntries) {
    // The service page paths are not registered on this server, so loading them fails and the
    // cached entries have to fill in.
    tevlo::testing::HttpTestServer bare;  // the front page answers 304, nothing else exists
    bare.on_get("/news/", [](const httplib::Request&, httplib::Response& response) { response.status = 304; });
    site = core::make_site_addresses(bare.url("/news/"), bare.url("/maker/"));
    Article article;
    article.title = "Alt";
    article.url = bare.url("/news/alt/");
    // An exact time, so the article needs no page, which this server could not deliver.
    article.published_iso = "2026-12-01T10:00";
    std::vector<ServiceEntry> entries(3);
    for (auto& entry : entries) entry.title = "Stelle";
    FetchRequest request;
    request.limit = 2;
    request.etag = "\"v1\"";
    request.cached_articles = std::vector<Article>{article};
    request.cached_service_entries = entries;
    request.known_entry_times = KnownTimes{};
    const NewsFetchResult result = fetch(request);
    // No category counts as checked when its page could not be read, which tells the caller that
    // the entries are not fresh.
    EXPECT_TRUE(result.service_categories_checked.empty());
    // Cached entries are cut to the limit, here from 3 to 2, unlike freshly read ones, which may
    // exceed it.
    EXPECT_EQ(result.service_entries.size(), 2U);
}

TEST_F(FetchTest, NotModifiedWithAnEmptyCacheAsksOnceMoreWithoutValidators) {
    front_handler = [this](const httplib::Request& request, httplib::Response& response) {
        // Answers 304 only to a conditional request, so the second attempt gets the page if it
        // leaves the validator out.
        if (request.has_header("If-None-Match")) {
            response.status = 304;
            return;
        }
        response.set_content(front_body, "text/html; charset=utf-8");
    };
    FetchRequest request;
    request.etag = "\"v1\"";
    // An empty cache has nothing to reuse, so a 304 alone would leave the user without articles.
    request.cached_articles = std::vector<Article>{};
    request.known_entry_times_path = "/nonexistent/entry-times.json";
    const NewsFetchResult result = fetch(request);
    const auto requests = server.requests();
    // Stops before requests[1] is read if the second request never came.
    ASSERT_GE(requests.size(), 2U);
    EXPECT_EQ(requests[1].target, "/news/");
    EXPECT_EQ(requests[1].header("If-None-Match"), "");
    EXPECT_EQ(result.articles.size(), 2U);
    // The second answer decides: it was a full page, so the result counts as new.
    EXPECT_FALSE(result.not_modified);
}

TEST_F(FetchTest, FrontPageFailures) {
    struct Case {
        std::string name;
        // Runs after the fixture has been reset and changes just what the case needs.
        std::function<void()> script;
        std::string state;
        std::string message;
    };
    // An answer that arrives but is of no use gives the state "warning"; a connection that fails
    // or times out gives "offline". The 304 case sends no validators, so it must end in an error
    // and not in another attempt.
    const std::vector<Case> cases = {
        {"status 500", [this] { front_status = 500; }, "warning", "Tevlo News meldet HTTP 500."},
        {"404", [this] { front_status = 404; }, "warning", "Tevlo News meldet HTTP 404."},
        {"304 again without validators", [this] { front_status = 304; }, "warning",
         "Die Startseite konnte nicht geladen werden."},
        {"no articles", [this] { front_body = "<html><body><p>Wartung</p></body></html>"; }, "warning",
         "Es wurden keine gueltigen Artikel-Links erkannt."},
        {"redirect loop",
         [this] { site = core::make_site_addresses(server.url("/loop/"), server.url("/maker/")); }, "warning",
         "Die Startseite konnte nicht geladen werden."},
        {"body over the cap",
         [this] { site = core::make_site_addresses(server.url("/huge/"), server.url("/maker/")); }, "warning",
         "Die Startseite konnte nicht geladen werden."},
        {"a page of too many elements", [this] { front_body = too_many_parts(); },
         "warning", "Die Startseite ist zu umfangreich, um sie zu lesen."},
        {"refused connection",
         [this] {
             // Only the front page address is out of reach; the other server address still works.
             site = core::make_site_addresses(tevlo::testing::local_url(tevlo::testing::refused_port(), "/news/"),
                                             server.url("/maker/"));
         },
         "offline", "Keine Internetverbindung."},
        {"no answer in time",
         [this] {
             site = core::make_site_addresses(server.url("/slow/"), server.url("/maker/"));
             timeouts.front_page = 150ms;
         },
         "offline", "Keine Internetverbindung."},
    };
    server.redirect("/loop/", "/loop/");
    server.on_get("/huge/", [](const httplib::Request&, httplib::Response& response) {
        // One byte over the cap, the smallest body that must be refused.
        response.set_content(std::string(net::HTTP_MAX_BODY_BYTES + 1, 'x'), "application/octet-stream");
    });
    server.on_get("/slow/", [](const httplib::Request&, httplib::Response& response) {
        // Four times the 150 ms that the case allows, so the timeout strikes well before the
        // answer.
        std::this_thread::sleep_for(600ms);
        response.set_content(front_page(), "text/html");
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous script. Without this reset a status of 500 or the short timeout
        // would carry over into the following cases.
        front_status = 200;
        front_body = front_page();
        site = core::make_site_addresses(server.url("/news/"), server.url("/maker/"));
        timeouts.front_page = 2s;
        c.script();
        expect_error({}, c.state, c.message);
    }
}

TEST_F(FetchTest, ArticlePagesAreReadOnlyFromTheSiteItself) {
    // A card that links into the user's own machine.
    tevlo::testing::HttpTestServer inside;
    // The page holds a valid time on purpose: if it were read, 07:15 would show up in the result.
    inside.serve("/intern/geheim/", "<html><head><meta property=\"article:published_time\" "
                                    "content=\"2026-12-13T07:15:00+01:00\"></head></html>",
                 "text/html");
    const std::string foreign = inside.url("/intern/geheim/");
    std::string page = front_page();
    // replace throws if the link is not found, so a changed front page cannot quietly turn this
    // into a test without a foreign link.
    page.replace(page.find("/news/faehre/"), std::string("/news/faehre/").size(), foreign);
    front_body = page;

    const NewsFetchResult result = fetch({});
    EXPECT_TRUE(inside.targets().empty()) << "nothing was asked of another host or port";
    ASSERT_EQ(result.articles.size(), 2U);
    // The foreign article stays in the list with its link; it merely gets no time from its page.
    EXPECT_EQ(result.articles[1].url, foreign);
    EXPECT_EQ(result.articles[1].published_text, "13. Dezember 2026") << "the card's own date stays";
}

TEST_F(FetchTest, PagesTooLargeToReadKeepWhatIsKnown) {
    server.serve("/news/riesig/", too_many_parts(), "text/html");
    // The same oversized page serves as article page and, through the next line, as jobs page, so
    // both readers meet it in one fetch.
    front_body.replace(front_body.find("/news/faehre/"), std::string("/news/faehre/").size(), "/news/riesig/");
    site.JOBS_WEBSITE = server.url("/news/riesig/");

    const NewsFetchResult result = fetch({});
    ASSERT_EQ(result.articles.size(), 2U);
    EXPECT_EQ(result.articles[1].published_text, "13. Dezember 2026") << "the card's own date stays";
    // The hafenfest page comes after the oversized one and is still read, so one unreadable page
    // does not end the fetch.
    EXPECT_EQ(result.comments[0].published_iso, "2026-12-14T11:00");
    EXPECT_EQ(result.service_categories_checked, (std::set<std::string>{"homes", "meetings"}))
        << "the jobs shown so far stay";
}

TEST_F(FetchTest, PagesAfterTheDeadlineOfTheCheckAreLeftUnread) {
    // Each look at the clock finds a minute gone: the first article page is
    // read with half a minute left, the rest come too late.
    auto minutes = std::make_shared<int>(0);
    // The counter sits behind a shared pointer so that copies of the lambda go on counting
    // together. With a limit of 90 s, a start at minute 0 leaves 30 s at minute 1 and nothing at
    // minute 2. An additional look at the clock in the fetch would shift these numbers.
    const SteadyNow slow_site = [minutes] {
        return std::chrono::steady_clock::time_point(std::chrono::minutes((*minutes)++));
    };
    timeouts.whole_check = 90s;
    // Built here and not through fetch(), which passes no clock.
    NewsSession session(site, timeouts, slow_site);

    const NewsFetchResult result = fetch_latest_articles({}, session);
    EXPECT_EQ(server.targets(),
              (std::vector<std::string>{"/news/", "/maker/tevlo-software/TevloNewsTray/entry-times.json", "/news/faehre/"}));
    // The page with both comments counts once, and the three service pages make it 4.
    EXPECT_EQ(result.pages_left_unread, 4U);
    ASSERT_EQ(result.articles.size(), 2U);
    EXPECT_EQ(result.articles[1].published_iso, "2026-12-13T07:15");
    ASSERT_EQ(result.comments.size(), 2U);
    EXPECT_EQ(result.comments[0].published_iso, "") << "its page came too late";
    EXPECT_TRUE(result.service_categories_checked.empty()) << "the entries shown so far stay";
}

TEST_F(FetchTest, ImplausibleValidatorsAreNotSentBack) {
    EXPECT_TRUE(plausible_validator("\"v1\""));
    EXPECT_TRUE(plausible_validator("Mon, 14 Dec 2026 10:00:00 GMT"));
    // The maximum length itself is still allowed; one byte more is not.
    EXPECT_TRUE(plausible_validator(std::string(VALIDATOR_MAX_BYTES, 'x')));
    EXPECT_FALSE(plausible_validator(std::string(VALIDATOR_MAX_BYTES + 1, 'x')));
    // A line break inside the value would end the header and start a new one.
    EXPECT_FALSE(plausible_validator("\"v1\"\r\nX-Evil: 1"));
    // The length is given because the constructor would otherwise stop at the null byte and test a
    // shorter string.
    EXPECT_FALSE(plausible_validator(std::string("\"v\0\"", 4)));

    // A validator the site once sent can make every later request fail.
    FetchRequest request;
    request.etag = "\"" + std::string(1024 * 1024, 'a') + "\"";
    // Looks like a normal date but contains a tab and a delete character.
    request.last_modified = "Mon, 14 Dec 2026\t10:00:00 GMT\x7F";
    request.cached_articles = std::vector<Article>{};
    const NewsFetchResult result = fetch(request);
    EXPECT_EQ(result.articles.size(), 2U);
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    // Both values are left out and the fetch goes on as if unconditional, so the stored validator
    // cannot block it.
    EXPECT_EQ(requests[0].header("If-None-Match"), "");
    EXPECT_EQ(requests[0].header("If-Modified-Since"), "");
}

TEST_F(FetchTest, OnlyBusyAnswersCarryTheirRequestForAPause) {
    const struct {
        int status;
        std::string retry_after;
        // No value means that the answer asked for no usable pause. A date in the past gives 0
        // seconds, which is not the same. The 500 case shows that the header is ignored for other
        // statuses, even when it is well formed.
        std::optional<std::chrono::seconds> wait;
    } cases[] = {
        {429, "600", std::chrono::seconds(600)},
        {503, "Wed, 21 Oct 2015 07:28:00 GMT", std::chrono::seconds(0)},
        {429, "", std::nullopt},
        {503, "bald", std::nullopt},
        {500, "600", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.retry_after);
        // Holds a reference into the case table, so this handler must not be called after the test
        // body ends.
        front_handler = [&c](const httplib::Request&, httplib::Response& response) {
            response.status = c.status;
            // An empty string in the table stands for an answer without the header.
            if (!c.retry_after.empty()) response.set_header("Retry-After", c.retry_after);
        };
        try {
            fetch({});
            ADD_FAILURE() << "no error";
        } catch (const NewsServiceError& error) {
            EXPECT_EQ(error.what(), "Tevlo News meldet HTTP " + std::to_string(c.status) + ".");
            EXPECT_EQ(error.retry_after(), c.wait);
        }
    }
}

TEST_F(FetchTest, OfflineReadsNoKnownTimes) {
    site = core::make_site_addresses(tevlo::testing::local_url(tevlo::testing::refused_port(), "/news/"),
                                    server.url("/maker/"));
    expect_error({}, "offline", "Keine Internetverbindung.");
    // The known times lie on a server that does answer, so an empty list shows that the failed
    // front page ended the fetch before they were asked for.
    EXPECT_TRUE(server.targets().empty());
}

TEST_F(FetchTest, Latin1PagesAndKnownTimesFromTheLocalFile) {
    front_body = "<html><head><meta charset=\"iso-8859-1\"></head><body>"
                 "<article class=\"item-list\"><h2 class=\"post-box-title\"><a href=\"/news/faehre/\">Neue F\xe4hre</a>"
                 "</h2><span class=\"tie-date\">13. Dezember 2026</span></article></body></html>";
    front_handler = [this](const httplib::Request&, httplib::Response& response) {
        // Names no charset, so the meta element in the page has to decide how the byte \xe4 is
        // read.
        response.set_content(front_body, "text/html");
    };
    tevlo::testing::TempHome home;
    const auto file = home.path() / "entry-times.json";
    // The temporary stream closes with this statement, so the file is complete before the fetch.
    // The title is in lower case, so the match depends on the key ignoring case.
    std::ofstream(file) << R"({"schema": 1, "entries": [
        {"kind": "article", "published_iso": "2026-12-13T06:00", "title": "neue fähre"}]})";
    FetchRequest request;
    request.limit = 6;
    request.known_entry_times_path = file;
    const NewsFetchResult result = fetch(request);
    ASSERT_EQ(result.articles.size(), 1U);
    EXPECT_EQ(result.articles[0].title, "Neue Fähre");
    // 06:00 comes from the file; the article page would have given 07:15.
    EXPECT_EQ(result.articles[0].published_iso, "2026-12-13T06:00");
    for (const std::string& target : server.targets()) {
        EXPECT_NE(target, "/news/faehre/") << "the known time makes the page load needless";
        EXPECT_EQ(target.find("/maker/"), std::string::npos);
    }
}

}  // namespace
}  // namespace tevlo::news
