/*
 * Runs HttpClient against local servers and checks what comes back: status, headers, redirects,
 * failure kinds, stopping, decoding, size limit and connection reuse. A typical fixture test
 * registers routes on the server, sends requests through the client, then compares the response
 * and, where it matters, the requests the server recorded. Answers that must be exact down to the
 * byte, such as a body that breaks off, are written out by hand and sent by a RawResponseServer.
 * Failures arrive as a thrown HttpError, which two helpers turn into an optional so that its kind
 * and text can be compared. Header lookup and retry_after_wait are checked without a server.
 */
#include "net/http_client.h"

#include "support/http_test_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tevlo::net {
namespace {

using std::chrono::milliseconds;
using tevlo::testing::gzip;
using tevlo::testing::HeldAnswer;
using tevlo::testing::HttpTestServer;
using tevlo::testing::local_url;
using tevlo::testing::RawResponseServer;
using tevlo::testing::refused_port;
using ::testing::HasSubstr;

// Bound for requests that are not meant to run into it; the two requests for a held-back answer
// pass their own 200 ms and 60000 ms.
constexpr milliseconds TIMEOUT{10000};

// Returns a copy of the HttpError that the request threw, or nullopt if it succeeded, so callers
// assert on the result before they dereference it. Other exception types are not caught here and
// fail the test.
std::optional<HttpError> error_of(HttpClient& client, const std::string& url, milliseconds timeout = TIMEOUT) {
    try {
        client.get(url, {}, timeout);
    } catch (const HttpError& error) {
        return error;
    }
    return std::nullopt;
}

std::optional<HttpError> error_of_stopped(HttpClient& client, const std::string& url) {
    // The stop is requested before get() is called, so the client receives a token that is already
    // stopped and there is no race with a running request.
    std::stop_source stop;
    stop.request_stop();
    try {
        client.get(url, {}, TIMEOUT, stop.get_token());
    } catch (const HttpError& error) {
        return error;
    }
    return std::nullopt;
}

class HttpClientTest : public ::testing::Test {
protected:
    // Does not catch HttpError: in a test that expects an answer, a failed request ends the test
    // as an uncaught exception.
    HttpResponse get(std::string_view path, const HttpHeaders& headers = {}) {
        return client.get(server.url(path), headers, TIMEOUT);
    }

    // GoogleTest builds a new fixture for each test, so routes, recorded requests and open
    // connections do not carry over. Members are destroyed in reverse order, so the client goes
    // first, while the server still exists.
    HttpTestServer server;
    HttpClient client;
};

TEST(HttpResponseHeader, FirstOfThatNameIgnoringCaseAndTrimmed) {
    HttpResponse response;
    // Two entries differ in the case of their name alone, so a lookup must ignore case and still
    // return the first, a=1. The blank and the tab around the ETag are to be trimmed, while its
    // quotes belong to the value and stay. A name that is absent yields an empty string.
    response.headers = {{"Set-Cookie", "a=1"}, {"ETag", " \"v1\"\t"}, {"set-cookie", "b=2"}};
    EXPECT_EQ(response.header("SET-COOKIE"), "a=1");
    EXPECT_EQ(response.header("etag"), "\"v1\"");
    EXPECT_EQ(response.header("Location"), "");
}

TEST(RetryAfter, SecondsOrADateCountedFromNow) {
    // Tuesday, 15 December 2026, 09:05:00 UTC.
    const auto now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} + std::chrono::hours(9) +
                     std::chrono::minutes(5);
    // Passing now in makes the date cases exact: 10:05:00 minus 09:05:00 is 3600 seconds, and
    // 09:06:30 leaves 90. The three date spellings are those HTTP knows, one of them with a
    // two-digit year. A date in the past gives 0, not a negative wait.
    const struct {
        std::string_view value;
        // nullopt means the value could not be read, which differs from 0, a valid request not to
        // wait.
        std::optional<std::chrono::seconds> wait;
    } cases[] = {
        {"120", std::chrono::seconds(120)},
        {" 0 ", std::chrono::seconds(0)},
        {"Tue, 15 Dec 2026 10:05:00 GMT", std::chrono::seconds(3600)},
        {"Tuesday, 15-Dec-26 09:06:30 GMT", std::chrono::seconds(90)},
        {"Tue Dec 15 09:05:30 2026", std::chrono::seconds(30)},
        {"Mon, 14 Dec 2026 09:05:00 GMT", std::chrono::seconds(0)},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"12 Sekunden", std::nullopt},
        {"irgendwann", std::nullopt},
    };
    for (const auto& c : cases) {
        // The quotes in the message keep an empty or blank-padded value visible.
        EXPECT_EQ(retry_after_wait(c.value, now), c.wait) << "'" << c.value << "'";
    }
}

TEST_F(HttpClientTest, ReturnsStatusHeadersAndBody) {
    server.serve("/news", "<p>Neues aus Kiel</p>", "text/html; charset=utf-8",
                 {{"ETag", "\"v7\""}, {"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}});

    const HttpResponse response = get("/news");

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "<p>Neues aus Kiel</p>");
    EXPECT_EQ(response.header("etag"), "\"v7\"");
    EXPECT_EQ(response.header("content-type"), "text/html; charset=utf-8");
    // header() yields just the first match, so repeated headers have to be collected from the list
    // itself. The comparison also fixes their order.
    std::vector<std::string> cookies;
    for (const auto& [name, value] : response.headers) {
        if (name == "Set-Cookie") {
            cookies.push_back(value);
        }
    }
    EXPECT_EQ(cookies, (std::vector<std::string>{"a=1", "b=2"}));
}

TEST_F(HttpClientTest, FoldedHeaderLinesAreJoined) {
    // The line starting with a tab continues X-Note; the line break and the tab together become
    // one space.
    const RawResponseServer folding("HTTP/1.1 200 OK\r\nX-Note: eins\r\n\tzwei\r\nContent-Length: 2\r\n\r\nok");

    EXPECT_EQ(client.get(folding.url("/"), {}, TIMEOUT).header("X-Note"), "eins zwei");
}

TEST_F(HttpClientTest, ErrorStatusesAreAnswers) {
    server.on_get("/broken", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("kaputt", "text/plain");
    });

    // No route is registered for this path, so the server answers 404 itself. Both error statuses
    // must come back as responses, since an HttpError would escape get() and fail the test.
    const HttpResponse missing = get("/missing");
    EXPECT_EQ(missing.status, 404);
    const HttpResponse broken = get("/broken");
    EXPECT_EQ(broken.status, 500);
    EXPECT_EQ(broken.body, "kaputt");
}

TEST_F(HttpClientTest, SendsTheGivenHeadersAndOffersCompression) {
    server.serve("/news", "", "text/html");

    get("/news", {{"User-Agent", "Tevlo/2026.6"},
                  {"If-None-Match", "\"v7\""},
                  {"If-Modified-Since", "Wed, 21 Oct 2026 07:28:00 GMT"}});

    const auto requests = server.requests();
    // Must be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(requests.size(), 1U);
    const auto& request = requests.front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("User-Agent"), "Tevlo/2026.6");
    EXPECT_EQ(request.header("If-None-Match"), "\"v7\"");
    EXPECT_EQ(request.header("If-Modified-Since"), "Wed, 21 Oct 2026 07:28:00 GMT");
    // Matches a substring, so further encodings may be offered beside gzip.
    EXPECT_THAT(request.header("Accept-Encoding"), HasSubstr("gzip"));
}

TEST_F(HttpClientTest, FollowsRedirectsAndKeepsOnlyTheFinalHeaders) {
    // Builds a redirect handler that also sends a marker header and a body, so anything kept from
    // an intermediate answer would show up in the final response. The inner lambda copies location
    // and status because the parameters are gone by the time the server calls it.
    const auto hop = [](std::string location, int status) {
        return [location, status](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Hop", location);
            response.set_content("moved", "text/plain");
            response.set_redirect(location, status);
        };
    };
    // The first hop uses a relative target, the second an absolute one with a query that must
    // reach the server unchanged.
    server.on_get("/start", hop("/middle", 301));
    server.on_get("/middle", hop(server.url("/end?page=2"), 302));
    server.serve("/end", "final", "text/plain", {{"X-Final", "yes"}});

    const HttpResponse response = get("/start");

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "final");
    EXPECT_EQ(response.header("X-Final"), "yes");
    EXPECT_EQ(response.header("X-Hop"), "");
    // Three answers each carry a Content-Type, so a header list that is not reset between hops
    // would count 3 here.
    EXPECT_EQ(std::ranges::count_if(response.headers, [](const auto& h) { return h.first == "Content-Type"; }), 1);
    EXPECT_EQ(server.targets(), (std::vector<std::string>{"/start", "/middle", "/end?page=2"}));
}

TEST_F(HttpClientTest, RedirectLoopStopsAtTheLimit) {
    server.redirect("/loop", "/loop");

    const auto error = error_of(client, server.url("/loop"));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpFailure::Other);
    // The first request is not a redirect: a limit of 5, for example, would give 6 requests, the
    // initial one and five followed redirects.
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(HTTP_MAX_REDIRECTS) + 1);
}

TEST_F(HttpClientTest, FailuresAreSortedByCause) {
    const RawResponseServer silent("");
    // Announces 100 bytes but sends 9, so the client has a status and headers before the body
    // breaks off.
    const RawResponseServer cut_body("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nNeues aus");
    // Content-Length matches the five bytes sent, so the transfer is complete and it is the
    // decoding that fails.
    const RawResponseServer bad_gzip("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\nnicht");
    server.redirect("/to-silent", silent.url("/"));
    server.redirect("/to-file", "file:///etc/hostname");

    struct Case {
        std::string what;
        std::string url;
        HttpFailure kind;
    };
    // Unreachable is expected where the last server contacted gave no answer, even after a
    // redirect that worked. Other covers answers that cannot be used and addresses that are not
    // acceptable, including a redirect from http to a local file. The top-level domain invalid is
    // reserved, so that name does not resolve.
    const std::vector<Case> cases = {
        {"connection refused", local_url(refused_port(), "/"), HttpFailure::Unreachable},
        {"unknown host", "http://nowhere.invalid/", HttpFailure::Unreachable},
        {"closed without an answer", silent.url("/"), HttpFailure::Unreachable},
        {"closed without an answer after a redirect", server.url("/to-silent"), HttpFailure::Unreachable},
        {"body breaks off", cut_body.url("/"), HttpFailure::Other},
        {"body not gzip", bad_gzip.url("/"), HttpFailure::Other},
        {"redirect to a file", server.url("/to-file"), HttpFailure::Other},
        {"not http", "ftp://127.0.0.1/news", HttpFailure::Other},
        {"malformed address", "http://[127.0.0.1/news", HttpFailure::Other},
    };
    for (const Case& c : cases) {
        const auto error = error_of(client, c.url);
        // Stops at the first case without an error, since the next lines dereference the optional.
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->kind(), c.kind) << c.what << ": " << error->what();
        EXPECT_STRNE(error->what(), "") << c.what;
    }
}

TEST_F(HttpClientTest, SlowAnswerTimesOutAsUnreachable) {
    HeldAnswer slow(server, "/slow", "zu spät");
    const auto error = error_of(client, server.url("/slow"), milliseconds(200));
    // Has to be checked before let_go(), after which the server is free to answer. The release in
    // turn comes before ASSERT_TRUE, which may leave the test early.
    EXPECT_FALSE(slow.answered()) << "the client gave up while the server still held its answer back";
    slow.let_go();

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpFailure::Unreachable);
    EXPECT_THAT(error->what(), HasSubstr("Timeout was reached"));
}

TEST_F(HttpClientTest, AStopFromAnotherThreadEndsAWaitingRequestAndTheClientGoesOn) {
    HeldAnswer slow(server, "/slow", "zu spät");
    server.serve("/fast", "gleich", "text/plain");

    std::stop_source stop;
    // Runs on its own thread and captures by reference, so the test thread leaves the client alone
    // until waiting.get() has returned. The 60-second timeout is long enough that the stop, not
    // the timeout, should end the request.
    auto waiting = std::async(std::launch::async, [&] {
        try {
            client.get(server.url("/slow"), {}, milliseconds(60000), stop.get_token());
        } catch (const HttpError& error) {
            return std::string(error.what());
        }
        return std::string("beantwortet");
    });
    // Waits until the server has recorded the request; a stop before that could hit a request that
    // had not begun, which is the separate case further down.
    while (server.requests().empty()) {
        std::this_thread::yield();
    }
    stop.request_stop();
    const std::string outcome = waiting.get();
    EXPECT_FALSE(slow.answered()) << "the request ended while the server still held its answer back";
    slow.let_go();
    EXPECT_EQ(outcome, "Anfrage abgebrochen");

    // The same client must still work after an interrupted request.
    EXPECT_EQ(client.get(server.url("/fast"), {}, TIMEOUT).body, "gleich");
    const auto stopped_before = error_of_stopped(client, server.url("/fast"));
    ASSERT_TRUE(stopped_before);
    EXPECT_STREQ(stopped_before->what(), "Anfrage abgebrochen");
    // The two are /slow and the first /fast.
    EXPECT_EQ(server.requests().size(), 2U) << "a request stopped before it began sends nothing";
}

TEST_F(HttpClientTest, DecodesTheBodyByItsCharset) {
    struct Case {
        std::string content_type;
        // Bytes as sent. A literal is split after a hex escape when the next letter is itself a
        // hex digit: unsplit, the e after \xDF would become part of the escape.
        std::string body;
        std::string decoded;
    };
    // The padding puts the meta tag at offset 1024, too far in to be considered, so the byte DF is
    // read as UTF-8 and becomes a replacement character.
    const std::string late_meta = std::string(1024, ' ') + "<meta charset=iso-8859-1>";
    // The cases fix an order: a byte order mark beats the header's charset, the header beats a
    // meta tag, and without any of them, or with an unknown name, the body is taken as UTF-8.
    // Latin-1 labels are read as Windows-1252, so byte 80 becomes the euro sign. A meta tag naming
    // utf-16 is read as UTF-8, since the tag itself was legible as single bytes. Invalid bytes are
    // replaced, not dropped: FF and a lone C3 give two replacement characters.
    const std::vector<Case> cases = {
        {"text/html; charset=ISO-8859-1", "Stra\xDF" "e", "Straße"},
        {"text/html; charset=latin1", "\x80 5", "€ 5"},
        {"text/html; charset=\"Windows-1252\"", "\x84Hallo\x93", "„Hallo“"},
        {"text/html;charset=iso-8859-15", "\xA4", "€"},
        {"text/html; charset=shift_jis", "a\x81\xFF" "b", "a\uFFFD\uFFFDb"},
        {"text/html; charset=x-unbekannt", "Straße", "Straße"},
        {"text/html", "Straße", "Straße"},
        {"text/html", "a\xFF\xC3" "b", "a\uFFFD\uFFFDb"},
        {"text/html", "\xEF\xBB\xBFHallo", "Hallo"},
        {"text/html; charset=iso-8859-1", "\xEF\xBB\xBFStraße", "Straße"},
        {"text/html", "<meta charset=\"iso-8859-1\">Stra\xDF" "e", "<meta charset=\"iso-8859-1\">Straße"},
        {"text/html",
         "<head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\"></head>\x80",
         "<head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\"></head>€"},
        {"text/html; charset=utf-8", "<meta charset=iso-8859-1>Straße", "<meta charset=iso-8859-1>Straße"},
        {"text/html", "<meta charset=utf-16>Straße", "<meta charset=utf-16>Straße"},
        {"text/html", late_meta + "\xDF", late_meta + "\uFFFD"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        server.serve("/page" + std::to_string(i), cases[i].body, cases[i].content_type);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(get("/page" + std::to_string(i)).body, cases[i].decoded)
            << cases[i].content_type << " | " << cases[i].body;
    }
}

TEST_F(HttpClientTest, DecodesGzipAnswers) {
    const std::string page = "<p>Neue Stra\xDF" "e</p>";
    const std::string compressed = gzip(page);
    // Content-Length counts the compressed bytes. Decompression has to come before charset
    // decoding, because the byte DF exists only in the unpacked page. The data is appended as a
    // std::string, so zero bytes in it survive.
    const RawResponseServer gzip_server(
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=iso-8859-1\r\nContent-Encoding: gzip\r\n"
        "Content-Length: " + std::to_string(compressed.size()) + "\r\n\r\n" + compressed);

    EXPECT_EQ(client.get(gzip_server.url("/"), {}, TIMEOUT).body, "<p>Neue Straße</p>");
}

TEST_F(HttpClientTest, BodyLargerThanTheLimitFailsEarly) {
    // Served piece by piece on demand; a client that read it all before
    // checking would take long and a lot of memory.
    server.on_get(R"(/bytes/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const std::size_t length = std::stoul(request.matches[1]);
        // The library calls the provider again until the announced length is written. Each call
        // sends at most 64 KiB, and the last one just what remains; a failed write returns false
        // and ends the transfer.
        response.set_content_provider(length, "application/octet-stream",
                                      [](std::size_t /*offset*/, std::size_t remaining, httplib::DataSink& sink) {
                                          static const std::string piece(64 * 1024, 'a');
                                          return sink.write(piece.data(), std::min(remaining, piece.size()));
                                      });
    });

    // A body of exactly the limit is still accepted.
    EXPECT_EQ(get("/bytes/" + std::to_string(HTTP_MAX_BODY_BYTES)).body.size(), HTTP_MAX_BODY_BYTES);

    // 256 MiB is sixteen times the 16 MiB named in the message.
    const auto error = error_of(client, server.url("/bytes/" + std::to_string(256 * 1024 * 1024)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpFailure::Other);
    EXPECT_THAT(error->what(), HasSubstr("16 MiB"));
}

TEST_F(HttpClientTest, KeepsTheConnectionBetweenRequests) {
    server.serve("/one", "1", "text/plain");
    server.serve("/two", "2", "text/plain");

    get("/one");
    get("/two");
    HttpClient other;
    other.get(server.url("/one"), {}, TIMEOUT);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3U);
    // The client's port identifies the connection: the same port means it was reused. The first
    // client is still alive when the second one connects, so its open connection keeps that port
    // from being handed out again.
    EXPECT_EQ(requests[0].remote_port, requests[1].remote_port);
    EXPECT_NE(requests[0].remote_port, requests[2].remote_port);
}

}  // namespace
}  // namespace tevlo::net
