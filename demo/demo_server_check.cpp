// Smoke test of the demo server as scripts use it: start it on a free port, read
// the base address from its first output line, fetch pages with and without
// validators, publish articles and comments, and stop it with SIGTERM.

#include "server_process.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tevlo::demo::ServerProcess;

// Failed checks add up here instead of ending the run, so one run reports each mismatch it
// reaches; main turns a nonzero count into exit status 1.
int g_failures = 0;

// The message is built before the call whether or not the condition holds, so a caller must not
// dereference a response in it that may be missing.
void expect(bool condition, const std::string& what) {
    if (!condition) {
        ++g_failures;
        std::cerr << "FEHLER: " << what << '\n';
    }
}

// Walks one server through its read-only answers in order: the plain front page first, because its
// validators feed the conditional requests, then redirects, data files and error pages. On an
// early return the destructor of ServerProcess ends the child.
void check_site(const std::string& program) {
    ServerProcess server(program, {"--port", "0"});
    expect(server.base_url().starts_with("http://127.0.0.1:") && server.base_url().ends_with("/") &&
               server.port() > 0,
           "erste Zeile ist die Basisadresse, war: '" + server.base_url() + "'");
    if (server.port() <= 0) {
        return;
    }
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(2s);
    client.set_read_timeout(2s);

    // The client's result converts to false when no response arrived, so each check tests it
    // before using the arrow. Here the function has to stop, since the rest needs the headers of
    // this page.
    auto front = client.Get("/");
    expect(front && front->status == 200, "Startseite antwortet mit 200");
    if (!front) {
        return;
    }
    const std::string tag = front->get_header_value("ETag");
    const std::string modified = front->get_header_value("Last-Modified");
    expect(front->get_header_value("Content-Type") == "text/html; charset=utf-8", "HTML mit charset=utf-8");
    // A size above 2 demands at least one character between the quotes. A weak tag begins with W/
    // and therefore fails the test on the first character.
    expect(tag.size() > 2 && tag.front() == '"' && tag.back() == '"', "starkes ETag in Anführungszeichen: " + tag);
    expect(modified.ends_with(" GMT"), "Last-Modified als HTTP-Datum: " + modified);
    expect(front->body.find("<article class=\"item-list\">") != std::string::npos &&
               front->body.find("widget_recent_comments") != std::string::npos,
           "Startseite enthält Artikelkarten und Kommentare");

    auto by_tag = client.Get("/", {{"If-None-Match", tag}});
    expect(by_tag && by_tag->status == 304 && by_tag->body.empty(), "If-None-Match mit dem ETag gibt 304 ohne Inhalt");
    auto by_date = client.Get("/", {{"If-Modified-Since", modified}});
    expect(by_date && by_date->status == 304, "If-Modified-Since mit Last-Modified gibt 304");
    // If-None-Match takes precedence over If-Modified-Since, so a tag that differs must give the
    // full page although the date alone would have led to 304.
    auto other_tag = client.Get("/", {{"If-None-Match", "\"veraltet\""}, {"If-Modified-Since", modified}});
    expect(other_tag && other_tag->status == 200, "ein anderes ETag gibt 200, auch mit passendem Datum");

    // The client does not follow redirects by default, which is why the 301 and its Location can
    // be seen here.
    auto redirect = client.Get("/jobs-2");
    expect(redirect && redirect->status == 301 && redirect->get_header_value("Location") == "/jobs-2/",
           "Ordner ohne Schrägstrich wird umgeleitet");
    auto times = client.Get("/tevlo-software/TevloNewsTray/entry-times.json");
    expect(times && times->status == 200 && times->get_header_value("Content-Type").starts_with("application/json") &&
               nlohmann::json::parse(times->body, nullptr, false).value("schema", 0) == 1,
           "entry-times.json des Herstellers");
    auto versions = client.Get("/tevlo-software/TevloNewsTray/versions.txt");
    expect(versions && versions->get_header_value("Content-Type") == "text/plain; charset=utf-8" &&
               versions->body.find("2026.06.05.2 |") != std::string::npos,
           "versions.txt als Text");
    // Three spellings of a path that climbs above the served folder: plain dots, encoded dots, and
    // encoded slashes. The last one decodes to /img/../../CMakeLists.txt, which leaves img and
    // then goes one level above the root. Each must answer 404, not drop the connection.
    for (const char* outside : {"/../CMakeLists.txt", "/%2e%2e/CMakeLists.txt", "/img/..%2f..%2fCMakeLists.txt"}) {
        auto escaped = client.Get(outside);
        expect(escaped && escaped->status == 404, std::string("nichts außerhalb des Ordners: ") + outside);
    }
    auto missing = client.Get("/gibt-es-nicht/");
    expect(missing && missing->status == 404, "unbekannte Seite gibt 404");

    // Comes last because the server is gone afterwards. A process killed by the signal itself
    // would report 128 + 15 = 143, and one that does not end in time gives no value; neither
    // equals 0.
    expect(server.terminate() == 0, "SIGTERM beendet den Server mit Status 0");
}

// Has the server publish on its own and polls the front page until the first new article turns up,
// then opens that article through the link found there.
void check_publishing(const std::string& program) {
    ServerProcess server(program, {"--port", "0", "--publish-every", "0.05"});
    if (server.port() <= 0) {
        expect(false, "Server mit --publish-every startet");
        return;
    }
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(2s);
    client.set_read_timeout(2s);
    std::string slug;
    // The steady clock keeps the limit of three seconds independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (slug.empty() && std::chrono::steady_clock::now() < deadline) {
        auto front = client.Get("/");
        // A failed request counts as "not found yet", so the loop simply tries again until the
        // deadline.
        const auto at = front ? front->body.find("<a href=\"/aktuell-") : std::string::npos;
        if (at != std::string::npos) {
            // The 9 is the length of the link text up to and including the opening quote, so start
            // points at the slash. The slug then runs to the closing quote and, with its leading
            // slash, can be passed to Get as it is.
            const auto start = at + 9;
            slug = front->body.substr(start, front->body.find('"', start) - start);
        } else {
            std::this_thread::sleep_for(20ms);
        }
    }
    expect(!slug.empty(), "ein neuer Artikel erscheint auf der Startseite");
    if (!slug.empty()) {
        auto page = client.Get(slug);
        expect(page && page->status == 200 && page->body.find("article:published_time") != std::string::npos,
               "die Seite des neuen Artikels nennt ihre Zeit: " + slug);
    }
    expect(server.terminate() == 0, "SIGTERM beendet auch den veröffentlichenden Server");
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". The markers counted below have their only opening bracket at the start and
// cannot overlap.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Drives publishing through POST requests, so numbers and times are known in advance. The order
// matters: the length of the page is taken first, the refusals come next, and the one successful
// request comes before the checks on its result.
void check_publishing_on_request(const std::string& program) {
    ServerProcess server(program, {"--port", "0", "--recent-comments", "12"}, true);
    if (server.port() <= 0) {
        expect(false, "Server mit --recent-comments startet");
        return;
    }
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(2s);
    client.set_read_timeout(2s);
    // Returns 0 when no answer came, which matches no HTTP status, so the comparisons below fail
    // without a separate test.
    const auto publish = [&client](const std::string& query) {
        auto answer = client.Post("/publish?" + query);
        return answer ? answer->status : 0;
    };
    const auto front_page = [&client] {
        auto answer = client.Get("/");
        return answer ? answer->body : std::string();
    };
    const std::string card = "<article class=\"item-list\">";
    const std::string comment_line = "<li class=\"recentcomments\">";
    // Taken before anything is published, as the measure for the later check that new articles
    // replace old cards instead of lengthening the page.
    const std::size_t cards = count_of(front_page(), card);

    // Has to run before the first successful request, since it relies on no article having been
    // published yet.
    expect(publish("comments=1") == 409, "ein Kommentar ohne veröffentlichten Artikel wird abgelehnt");
    // The text has the right shape, but February has no 30th day, so the date itself must be
    // checked to arrive at 400.
    expect(publish("articles=1&at=2027-02-30T08:00:00Z") == 400, "ein ungültiger Zeitpunkt wird abgelehnt");
    expect(publish("articles=30&comments=3&at=2027-01-05T08:00:00Z") == 200,
           "30 Artikel und 3 Kommentare zu einem gegebenen Zeitpunkt");
    // Header and body come from the same response. If it is missing, the body stays empty and the
    // searches below fail instead of dereferencing nothing.
    auto front = client.Get("/");
    const std::string body = front ? front->body : std::string();
    expect(front && front->get_header_value("Last-Modified") == "Tue, 05 Jan 2027 08:00:00 GMT",
           "Last-Modified ist der Zeitpunkt der Veröffentlichung");
    // The slash before the number and the hyphen after it make the match exact: "/aktuell-8-" is
    // not found inside "/aktuell-28-". Article 30 must be visible and article 8 pushed off the
    // page.
    expect(count_of(body, card) == cards && body.find("<a href=\"/aktuell-30-") != std::string::npos &&
               body.find("<a href=\"/aktuell-8-") == std::string::npos,
           "die Startseite behält ihre Länge und zeigt nur die neuesten Artikel");
    // The 12 is the value given to --recent-comments at the start, so the new comments must not
    // make the list longer than that.
    expect(count_of(body, comment_line) == 12 &&
               body.find(comment_line + "<span class=\"comment-author-link\">Gesa</span> bei <a "
                                        "href=\"/aktuell-28-") != std::string::npos,
           "„Neueste Kommentare“ zeigt die neuen Kommentare zuerst, 12 in allem");

    auto page = client.Get("/aktuell-28-faehre-tevlo-drei-zurueck/");
    expect(page && page->body.find("<li class=\"comment\" id=\"comment-1218\">") != std::string::npos &&
               page->body.find("<time datetime=\"2027-01-05T08:00:00Z\">") != std::string::npos,
           "die Seite des Artikels nennt den Kommentar mit seiner Zeit");
    expect(server.terminate() == 0, "SIGTERM beendet den Server nach Veröffentlichungen auf Anfrage");
}

// Starts with one announced version, checks it in the text and in the HTML page, then has a signal
// raise it and waits for the change to show.
void check_announcing(const std::string& program) {
    ServerProcess server(program, {"--port", "0", "--announce-version", "2026.12.24"}, true);
    if (server.port() <= 0) {
        expect(false, "Server mit --announce-version startet");
        return;
    }
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(2s);
    client.set_read_timeout(2s);
    const auto versions = [&client] {
        auto answer = client.Get("/tevlo-software/TevloNewsTray/versions.txt");
        return answer ? answer->body : std::string();
    };
    const std::string announced = versions();
    // Skips the leading lines that start with '#' and returns the text up to the next space. For
    // "# a\n2026.12.24 | x" the position moves from 0 to 4, the space is at 14, and the 10
    // characters between them are "2026.12.24". An empty text gives an empty string.
    const auto first_entry = [](const std::string& text) {
        std::size_t at = 0;
        while (at < text.size() && text[at] == '#') at = text.find('\n', at) + 1;
        return text.substr(at, text.find(' ', at) - at);
    };
    expect(first_entry(announced) == "2026.12.24", "die angekündigte Version steht oben in versions.txt");
    auto page = client.Get("/tevlo-software/TevloNewsTray/versions.html");
    expect(page && page->body.find("<tbody>\n<tr><td>2026.12.24</td>") != std::string::npos &&
               page->body.find("Die neueste Version ist 2026.12.24.") != std::string::npos,
           "und in versions.html");

    // Sending the signal does not wait for the server to act on it, so the new version has to be
    // polled for.
    server.send_signal(SIGUSR2);
    std::string next;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // The assignment inside the condition keeps the last text read, which the check and its
    // message use after the loop. The wait ends as soon as the first entry is no longer the old
    // version.
    while (first_entry(next = versions()) == "2026.12.24" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    expect(first_entry(next) == "2026.12.25", "SIGUSR2 kündigt die nächste Stufe an, war: " + first_entry(next));
    expect(server.terminate() == 0, "SIGTERM beendet den ankündigenden Server");
}

}  // namespace

// Exit status 2 stands for a wrong call, 1 for failed checks and 0 for success, so a script can
// tell them apart. Each check starts its own server, so none depends on what another one
// published.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Aufruf: " << argv[0] << " PFAD-ZU-tevlo-demo-server\n";
        return 2;
    }
    check_site(argv[1]);
    check_publishing(argv[1]);
    check_publishing_on_request(argv[1]);
    check_announcing(argv[1]);
    if (g_failures == 0) {
        std::cout << "Demo-Server in Ordnung.\n";
    }
    return g_failures == 0 ? 0 : 1;
}
