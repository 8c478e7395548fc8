// A small local stand-in for the Tevlo News site and the maker's web site, for
// demonstrations and tests: serves the files of demo/site on 127.0.0.1 with the
// validators a browser or the watcher expects, and can publish new articles
// and comments.

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifndef TEVLO_DEMO_SITE_DIR
// Applies when the build defines no folder; being relative, it then depends on the working
// directory.
#define TEVLO_DEMO_SITE_DIR "site"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;
using Seconds = std::chrono::sys_seconds;

// The loopback address, so other machines cannot reach the server.
constexpr const char* kHost = "127.0.0.1";
constexpr const char* kHtml = "text/html; charset=utf-8";

// A signal handler may write this type without a data race in the interrupted thread. The main
// loop polls it every 20 ms.
volatile std::sig_atomic_t g_stop_requested = 0;

// Just sets the flag: stopping the server and joining threads is not allowed inside a signal
// handler, so main does it.
void request_stop(int) { g_stop_requested = 1; }

// SIGUSR1 publishes one article at once, for demonstrations and tests.
volatile std::sig_atomic_t g_publish_requests = 0;

// A counter and not a flag: two signals handled between two polls still give two articles.
void request_publication(int) { g_publish_requests = g_publish_requests + 1; }

// SIGUSR2 announces a version one step newer than the newest published one.
volatile std::sig_atomic_t g_announce_requests = 0;

// Counts like request_publication; the main loop catches up with it.
void request_announcement(int) { g_announce_requests = g_announce_requests + 1; }

// The defaults describe a plain server: zero or an empty text leaves the feature in question off.
struct Options {
    int port = 8765;
    fs::path root = fs::path(TEVLO_DEMO_SITE_DIR);
    double publish_every_seconds = 0.0;
    int slow_ms = 0;
    std::string announce_version;
    // Zero keeps the number of comments the page has. The command line refuses 0, so it can serve
    // as this mark.
    std::size_t recent_comments = 0;
};

// The caller chooses the stream: standard output for --help, standard error after a wrong option.
void print_usage(std::ostream& out, const char* program) {
    out << "Aufruf: " << program
        << " [--port N] [--root ORDNER] [--publish-every SEKUNDEN] [--recent-comments N] [--slow-ms N]\n"
        << "       [--announce-version VERSION]\n"
        << "  --port N                  Port auf 127.0.0.1 (0 = ein freier Port; Vorgabe 8765)\n"
        << "  --root ORDNER             Ordner der Seite (Vorgabe: " << TEVLO_DEMO_SITE_DIR << ")\n"
        << "  --publish-every SEKUNDEN  alle SEKUNDEN einen neuen Artikel auf der Startseite veröffentlichen\n"
        << "  (das Signal SIGUSR1 veröffentlicht sofort einen, POST /publish?articles=N&comments=M&at=ZEIT\n"
        << "  veröffentlicht Artikel und Kommentare zur UTC-Zeit ZEIT, z. B. 2027-01-05T08:00:00Z)\n"
        << "  --recent-comments N       so viele Kommentare unter „Neueste Kommentare“ zeigen\n"
        << "                            (Vorgabe: so viele, wie die Startseite hat)\n"
        << "  --slow-ms N               jede Antwort um N Millisekunden verzögern\n"
        << "  --announce-version VERSION  VERSION als neueste Version in versions.txt und versions.html anbieten\n"
        << "  (das Signal SIGUSR2 kündigt sofort eine Version an, die eine Stufe neuer ist)\n"
        << "Die erste Zeile der Ausgabe ist die Basisadresse, z. B. http://127.0.0.1:8765/\n";
}

// True when the whole text is a number that fits the type. "80x" stores 80 but returns false
// because reading stops before the end, so callers must drop the value on failure. Empty text,
// leading blanks and a plus sign fail too.
template <typename Number>
bool parse_number(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// The numbers of a version such as 2026.06.05.2; empty when it is none.
std::vector<unsigned long> version_numbers(std::string_view text) {
    // Cuts off one piece at each dot: "2026.06.05.2" becomes {2026, 6, 5, 2}, and leading zeros
    // are lost. An empty piece, as in "2026..5", or a piece with letters makes the whole result
    // empty.
    std::vector<unsigned long> numbers;
    while (!text.empty()) {
        const std::size_t dot = text.find('.');
        const std::string_view piece = text.substr(0, dot);
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
        unsigned long number = 0;
        if (piece.empty() || !parse_number(piece, number)) {
            return {};
        }
        numbers.push_back(number);
    }
    return numbers;
}

// Returns nullopt after printing the reason; `help` is set for --help.
std::optional<Options> parse_options(int argc, char** argv, bool& help) {
    Options options;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        // Tested before the check for a value, since help takes none. It ends parsing at once, so
        // later options are not looked at.
        if (name == "--help" || name == "-h") {
            help = true;
            return std::nullopt;
        }
        // The remaining options all need a value. A name in last place fails here before it is
        // known whether the option exists, hence the double wording.
        if (i + 1 >= args.size()) {
            std::cerr << "Unbekannte Option oder fehlender Wert: " << name << '\n';
            return std::nullopt;
        }
        // Takes the next argument whatever it looks like, even when it starts with two dashes, and
        // moves the loop past it.
        const std::string_view value = args[++i];
        bool ok = true;
        if (name == "--port") {
            // The range is tested only after a successful parse. 0 is allowed and asks for a free
            // port.
            ok = parse_number(value, options.port) && options.port >= 0 && options.port <= 65535;
        } else if (name == "--root") {
            options.root = fs::path(std::string(value));
        } else if (name == "--publish-every") {
            ok = parse_number(value, options.publish_every_seconds) && options.publish_every_seconds >= 0.0;
        } else if (name == "--slow-ms") {
            ok = parse_number(value, options.slow_ms) && options.slow_ms >= 0;
        } else if (name == "--recent-comments") {
            // 0 is refused because it means "as many as the page has" inside the program.
            ok = parse_number(value, options.recent_comments) && options.recent_comments > 0;
        } else if (name == "--announce-version") {
            // Kept as typed, so "2026.06.05" is offered with its zeros. The numbers are worked out
            // just to test the form.
            options.announce_version = std::string(value);
            ok = !version_numbers(value).empty();
        } else {
            std::cerr << "Unbekannte Option: " << name << '\n';
            return std::nullopt;
        }
        if (!ok) {
            std::cerr << "Ungültiger Wert für " << name << ": " << value << '\n';
            return std::nullopt;
        }
    }
    return options;
}

// ------------------------------------------------------------------ dates

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Index 0 is January. http_date writes these names and parse_http_date searches for them; HTTP
// dates need English whatever the locale.
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Index 0 is January, which matches tm_mon, so no offset is needed.
constexpr std::array<const char*, 12> kGermanMonths = {"Januar", "Februar", "März",     "April",
                                                       "Mai",    "Juni",    "Juli",     "August",
                                                       "September", "Oktober", "November", "Dezember"};

// 7 becomes "07"; texts of two or more characters stay as they are.
std::string two_digits(long value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// One moment split into its UTC date, weekday and time of day, for the two formatting functions.
struct UtcParts {
    std::chrono::year_month_day date;
    std::chrono::weekday weekday;
    std::chrono::hh_mm_ss<std::chrono::seconds> time;
};

// Rounding down to the day leaves the time of day as the rest, never negative, even for moments
// before 1970.
UtcParts utc_parts(Seconds moment) {
    const auto day = std::chrono::floor<std::chrono::days>(moment);
    return {std::chrono::year_month_day(day), std::chrono::weekday(day),
            std::chrono::hh_mm_ss<std::chrono::seconds>(moment - day)};
}

// IMF-fixdate, e.g. "Mon, 14 Dec 2026 17:42:00 GMT".
std::string http_date(Seconds moment) {
    const UtcParts parts = utc_parts(moment);
    std::ostringstream out;
    // c_encoding() gives 0 for Sunday, which is the order of kWeekdays. Months count from 1, so
    // December, 12, is at index 11.
    out << kWeekdays[parts.weekday.c_encoding()] << ", " << two_digits(static_cast<unsigned>(parts.date.day()))
        << ' ' << kMonths[static_cast<unsigned>(parts.date.month()) - 1] << ' '
        << static_cast<int>(parts.date.year()) << ' ' << two_digits(parts.time.hours().count()) << ':'
        << two_digits(parts.time.minutes().count()) << ':' << two_digits(parts.time.seconds().count()) << " GMT";
    return out.str();
}

// Reads the form http_date writes; other text gives nothing, and not_modified then sends the full
// page. The weekday, read together with its comma, is skipped without comparing it to the date.
std::optional<Seconds> parse_http_date(const std::string& text) {
    std::istringstream in(text);
    std::string weekday;
    std::string month_name;
    std::string zone;
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char colon1 = 0;
    char colon2 = 0;
    // For "17:42:00" the number stops at the colon, which the character after it picks up. Second
    // 60 is allowed for leap seconds and simply carries into the next minute.
    if (!(in >> weekday >> day >> month_name >> year >> hour >> colon1 >> minute >> colon2 >> second >> zone) ||
        colon1 != ':' || colon2 != ':' || zone != "GMT" || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    const auto month = std::find(kMonths.begin(), kMonths.end(), month_name);
    // The day must be at least 1 before it is converted to an unsigned number.
    if (month == kMonths.end() || day < 1) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{
        std::chrono::year(year), std::chrono::month(static_cast<unsigned>(std::distance(kMonths.begin(), month)) + 1),
        std::chrono::day(static_cast<unsigned>(day))};
    // Catches days the month does not have, such as 31 November.
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
           std::chrono::seconds(second);
}

// "2026-12-15T08:30:00Z": the watcher converts it to its own local time.
std::string iso_utc(Seconds moment) {
    const UtcParts parts = utc_parts(moment);
    std::ostringstream out;
    out << static_cast<int>(parts.date.year()) << '-' << two_digits(static_cast<unsigned>(parts.date.month())) << '-'
        << two_digits(static_cast<unsigned>(parts.date.day())) << 'T' << two_digits(parts.time.hours().count()) << ':'
        << two_digits(parts.time.minutes().count()) << ':' << two_digits(parts.time.seconds().count()) << 'Z';
    return out.str();
}

// "2026-12-15T08:30:00Z" as a moment; nothing for any other form.
std::optional<Seconds> parse_iso_utc(const std::string& text) {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char zone = 0;
    // sscanf ignores text after the last conversion, so the length of 20 is what refuses trailing
    // characters. All seven conversions must succeed, and the last must have read the Z.
    if (text.size() != 20 ||
        std::sscanf(text.c_str(), "%4d-%2u-%2uT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                    &zone) != 7 ||
        zone != 'Z' || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    // The pattern accepts any two digits, so month 13 or 30 February is caught by ok() below.
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
           std::chrono::seconds(second);
}

// Uses the variants that fill the caller's struct. Pages are built on several server threads, and
// std::localtime would have them share one result.
std::tm local_parts(Seconds moment) {
    const std::time_t seconds = Clock::to_time_t(moment);
    std::tm local{};
#ifdef _WIN32
    // Windows takes the result first and the time second, the reverse of the POSIX call below.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return local;
}

// The visible date of a card, in the server's local time like the rest of the site: "15. Dezember 2026".
std::string german_local_date(Seconds moment) {
    // tm_mon counts from 0 and tm_year from 1900: 11 and 126 give "Dezember 2026".
    const std::tm local = local_parts(moment);
    return std::to_string(local.tm_mday) + ". " + kGermanMonths[static_cast<std::size_t>(local.tm_mon)] + ' ' +
           std::to_string(local.tm_year + 1900);
}

// The visible time of a comment: "15. Dezember 2026 um 08:30 Uhr".
std::string german_local_date_time(Seconds moment) {
    const std::tm local = local_parts(moment);
    return german_local_date(moment) + " um " + two_digits(local.tm_hour) + ':' + two_digits(local.tm_min) + " Uhr";
}

// Whole seconds, because HTTP dates have no fractions: a file written at 08:30:00.7 would
// otherwise be newer than the 08:30:00 the client sends back and would count as changed every
// time. If the time cannot be read, the file counts as changed just now.
Seconds file_time(const fs::path& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    if (ec) {
        return std::chrono::floor<std::chrono::seconds>(Clock::now());
    }
    return std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(written));
}

// ------------------------------------------------------------------ text helpers

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A single pass, so the ampersands it adds are not escaped again. Single quotes stay as they
    // are, which suits text and attributes in double quotes.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// A strong validator only needs to change whenever the body changes.
std::string entity_tag(std::string_view body) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : body) {
        // The cast keeps the tag the same on all platforms: where char is signed, UTF-8 bytes
        // above 127 would become negative and change the upper bits as well.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    std::ostringstream out;
    out << '"' << std::hex;
    // The width holds for the next output only, so it is set right before the hash. Filling up
    // with zeros gives 16 digits every time, and the quotes belong to the tag.
    out.width(16);
    out.fill('0');
    out << hash << '"';
    return out.str();
}

// Strips blanks and tabs; text made of nothing else gives an empty view. The result points into
// the caller's text and must not outlive it.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// If-None-Match uses the weak comparison, so "W/" prefixes still match.
bool entity_tag_matches(std::string_view header, const std::string& tag) {
    while (!header.empty()) {
        // Takes one tag per round: W/"a", "b" is compared as "a" and then as "b". Splitting at
        // commas is enough, since the server's own tags contain hexadecimal digits only.
        const auto comma = header.find(',');
        std::string_view candidate = trim(header.substr(0, comma));
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        if (candidate.starts_with("W/")) {
            candidate.remove_prefix(2);
        }
        // A star stands for any existing version, and at this point the page is known to exist.
        if (candidate == "*" || candidate == tag) {
            return true;
        }
    }
    return false;
}

// Goes by the extension in lower case, so "BILD.JPG" is a JPEG too. The lambda takes an unsigned
// char because tolower is undefined for negative values.
std::string content_type_for(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".html" || extension == ".htm") return kHtml;
    if (extension == ".txt") return "text/plain; charset=utf-8";
    if (extension == ".json") return "application/json; charset=utf-8";
    if (extension == ".css") return "text/css; charset=utf-8";
    if (extension == ".svg") return "image/svg+xml";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".png") return "image/png";
    return "application/octet-stream";
}

// Nothing when the file cannot be opened; an empty file gives an empty text. Binary mode keeps
// line ends as they are on disk.
std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ------------------------------------------------------------------ generated articles

struct Headline {
    // Becomes part of the address and is written into links without escaping, so it must stay
    // within small ASCII letters, digits and hyphens.
    const char* slug;
    const char* title;
    const char* summary;
};

// publish() takes these in order and starts again after the last one, so entries can be added or
// removed freely while at least one remains.
constexpr std::array<Headline, 10> kHeadlines = {{
    {"seenotretter-bringen-segler-in-den-hafen", "Eilmeldung: Seenotretter bringen Segler sicher in den Hafen",
     "Die Besatzung der „Hinrich Harms“ hat zwei Segler aus der Rinne vor dem Nordstrand geborgen."},
    {"inselbahn-zusaetzliche-abendfahrt", "Inselbahn: Zusätzliche Abendfahrt am Wochenende",
     "Wegen der vielen Gäste fährt die Inselbahn am Samstag und Sonntag auch um 22 Uhr zum Nordstrand."},
    {"stromausfall-tevlo-dorf-behoben", "Stromausfall in Tevlo-Dorf nach zwei Stunden behoben",
     "Ein defektes Kabel im Umspannhäuschen an der Dorfstraße hatte rund 300 Haushalte lahmgelegt."},
    {"kutterregatta-anmeldung", "Kutterregatta zum Jahresende: Anmeldung ab sofort möglich",
     "Der Fischereiverein lädt zur Regatta am 30. Dezember ein. Gestartet wird an der Hafeneinfahrt."},
    {"nebel-flugverkehr-festland", "Nebel legt Flugverkehr zum Festland lahm",
     "Die Inselflieger bleiben am Boden, die Fähre fährt nach Plan."},
    {"sandsaecke-am-bauhof", "Gemeinde verteilt Sandsäcke am Bauhof",
     "Wer am Deich wohnt, kann sich bis 18 Uhr kostenlos Sandsäcke abholen."},
    {"fundbuero-anker", "Fundbüro: Wer vermisst diesen Anker?",
     "Spaziergänger haben am Südstrand einen alten Stockanker gefunden. Das Fundbüro sucht den Besitzer."},
    {"faehre-tevlo-drei-zurueck", "Fähre „Tevlo III“ zurück aus der Werft",
     "Nach sechs Wochen Werftzeit fährt die „Tevlo III“ ab morgen wieder im Linienverkehr."},
    {"wochenmarkt-kirchplatz", "Neuer Wochenmarkt auf dem Kirchplatz geplant",
     "Ab Frühjahr sollen Bauern vom Festland jeden Donnerstag auf dem Kirchplatz verkaufen."},
    {"sternsinger-ziehen-durchs-dorf", "Sternsinger ziehen am Sonntag durchs Dorf",
     "Die Kinder der Inselgemeinde sammeln für ein Schulprojekt an der Küste Ghanas."},
}};

// Readers who comment on the generated articles, and what they say.
constexpr std::array<const char*, 8> kCommenters = {
    "Anna Petersen", "Hauke Jensen", "Gesa", "Peter", "Marlene Brodersen", "Kapitän a.D. Meinert",
    "Inselfreundin", "Jörn Brodersen"};
// Five texts against eight names: the same reader repeats the same text only after 40 comments.
constexpr std::array<const char*, 5> kCommentTexts = {
    "Danke für die schnelle Nachricht!",
    "Weiß jemand, ob die Fähre trotzdem fährt?",
    "Das wurde aber auch Zeit.",
    "Wir waren gestern dort, alles halb so wild.",
    "Gibt es dazu noch mehr Informationen?",
};

// The site's own comments end with number 1215.
constexpr std::size_t kFirstGeneratedComment = 1216;
// Comments go to the newest articles, taking turns.
constexpr std::size_t kCommentedArticles = 5;

// `number` is unique across all articles and forms the anchor, so the front page can link to one
// comment.
struct Comment {
    std::size_t number;
    std::string author;
    std::string text;
    Seconds when;
};

// An article made at run time. It exists in memory alone and is gone when the server ends.
struct Publication {
    std::string slug;
    std::string title;
    std::string summary;
    Seconds when;
    // Oldest first.
    std::vector<Comment> comments;

    // The time of the comment added last, or of the article while it has none. A new comment
    // changes the page, so it has to move the Last-Modified date as well.
    Seconds last_change() const { return comments.empty() ? when : comments.back().when; }
};

// The default status makes an empty Reply mean "not found", which resolve() relies on with `return
// {}`. A redirect uses only `location`; a page uses the other fields.
struct Reply {
    int status = 404;
    std::string body;
    std::string content_type;
    Seconds last_modified{};
    std::string location;
};

// The card for the front page. Title and summary are escaped, while the slug goes into the link as
// it is. The datetime attribute is in UTC and the visible date local, so near midnight the two may
// name different days.
std::string generated_card(const Publication& item) {
    const std::string href = "/" + item.slug + "/";
    return "<article class=\"item-list\">\n<h2 class=\"post-box-title\"><a href=\"" + href + "\">" +
           html_escape(item.title) +
           "</a></h2>\n<p class=\"post-meta\"><span class=\"post-meta-author\">Redaktion</span> "
           "<time class=\"entry-date published\" datetime=\"" +
           iso_utc(item.when) + "\">" + german_local_date(item.when) +
           "</time></p>\n<div class=\"post-thumbnail\"><img width=\"320\" height=\"180\" "
           "src=\"/img/placeholder.svg\" alt=\"\"></div>\n<div class=\"entry\"><p>" +
           html_escape(item.summary) + "</p></div>\n<a class=\"more-link\" href=\"" + href +
           "\">Weiterlesen »</a>\n</article>\n";
}

// The fragment must equal the id that generated_comments gives the entry, for example
// "/aktuell-1-.../#comment-1216" for the first comment of all.
std::string comment_address(const Publication& item, const Comment& comment) {
    return "/" + item.slug + "/#comment-" + std::to_string(comment.number);
}

// The article page's list of comments, as the site's own pages have it.
std::string generated_comments(const Publication& item) {
    // Without comments the page gets no section at all, not a heading with 0.
    if (item.comments.empty()) {
        return {};
    }
    const std::size_t count = item.comments.size();
    std::string section = "<section id=\"comments\">\n<h3 id=\"comments-title\">" + std::to_string(count) +
                          (count == 1 ? " Kommentar" : " Kommentare") + " zu „" + html_escape(item.title) +
                          "“</h3>\n<ol class=\"commentlist\">\n";
    // Goes through the comments in the order they were added, oldest first, unlike the front
    // page's list.
    for (const Comment& comment : item.comments) {
        section += "<li class=\"comment\" id=\"comment-" + std::to_string(comment.number) +
                   "\">\n<div class=\"comment-author vcard\"><cite class=\"fn\">" + html_escape(comment.author) +
                   "</cite> <span class=\"says\">sagt:</span></div>\n<div class=\"comment-meta "
                   "commentmetadata\"><a href=\"" +
                   comment_address(item, comment) + "\"><time datetime=\"" + iso_utc(comment.when) + "\">" +
                   german_local_date_time(comment.when) +
                   "</time></a></div>\n<div class=\"comment-content\"><p>" + html_escape(comment.text) +
                   "</p></div>\n</li>\n";
    }
    return section + "</ol>\n</section>\n";
}

// One line of the front page's "Neueste Kommentare".
std::string recent_comment_item(const Publication& item, const Comment& comment) {
    // Starts and ends with the markup insert_recent_comments looks for in the site's own lines, so
    // both kinds form one uniform list.
    return "<li class=\"recentcomments\"><span class=\"comment-author-link\">" + html_escape(comment.author) +
           "</span> bei <a href=\"" + comment_address(item, comment) + "\">" + html_escape(item.title) +
           "</a></li>\n";
}

std::string generated_page(const Publication& item) {
    // A list of pairs that begin with a string becomes a JSON object. The additional braces around
    // the article make "@graph" an array with one object in it.
    const nlohmann::json data = {
        {"@context", "https://schema.org"},
        {"@graph",
         {{{"@type", "NewsArticle"},
           {"headline", item.title},
           {"datePublished", iso_utc(item.when)},
           {"author", {{"@type", "Person"}, {"name", "Redaktion Tevlo News"}}}}}}};
    // Escaped once for its two places in the page; the JSON above takes the raw title, as it has
    // an escaping of its own.
    const std::string title = html_escape(item.title);
    // The time of publication appears in the meta element and the JSON-LD in UTC, and as a local
    // date for readers. The JSON is not HTML-escaped, since a script element's text is not
    // decoded. The dump's `replace` setting puts a substitute character for invalid UTF-8 where
    // the default would throw.
    return "<!DOCTYPE html>\n<html lang=\"de-DE\">\n<head>\n<meta charset=\"UTF-8\">\n<title>" + title +
           " – Tevlo News</title>\n<link rel=\"stylesheet\" href=\"/wp-content/themes/tevlo/style.css\">\n"
           "<meta property=\"article:published_time\" content=\"" +
           iso_utc(item.when) + "\">\n<script type=\"application/ld+json\">" +
           data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           "</script>\n</head>\n<body class=\"single\">\n<div id=\"wrapper\">\n<header id=\"theme-header\"><div "
           "class=\"logo\"><a href=\"/\"><img src=\"/img/logo.svg\" alt=\"Tevlo News\" width=\"240\" "
           "height=\"52\"></a></div></header>\n<div id=\"main-content\" class=\"container\">\n<div "
           "class=\"content\">\n<article class=\"post-listing post\">\n<div class=\"post-inner\">\n<h1 class=\"name "
           "post-title entry-title\">" +
           title + "</h1>\n<p class=\"post-meta\"><span class=\"tie-date\">" + german_local_date(item.when) +
           "</span></p>\n<div class=\"entry\">\n<p>" + html_escape(item.summary) +
           "</p>\n<p>Weitere Informationen folgen.</p>\n</div>\n</div>\n</article>\n" + generated_comments(item) +
           "</div>\n</div>\n"
           "<footer id=\"theme-footer\"><div class=\"footer-bottom\">© 2026 Tevlo News · <a "
           "href=\"/\">Startseite</a></div></footer>\n</div>\n</body>\n</html>\n";
}

// Used both for addresses resolve() does not know and by the server's error handler.
const std::string& not_found_page() {
    static const std::string page =
        "<!DOCTYPE html>\n<html lang=\"de-DE\">\n<head>\n<meta charset=\"UTF-8\">\n"
        "<title>Seite nicht gefunden – Tevlo News</title>\n"
        "<link rel=\"stylesheet\" href=\"/wp-content/themes/tevlo/style.css\">\n</head>\n"
        "<body class=\"error404\">\n<div id=\"wrapper\">\n<div class=\"content maker-page\">\n"
        "<h1>Seite nicht gefunden</h1>\n<p>Diese Seite gibt es auf Tevlo News nicht (mehr).</p>\n"
        "<p><a href=\"/\">Zur Startseite</a></p>\n</div>\n</div>\n</body>\n</html>\n";
    return page;
}

// ------------------------------------------------------------------ the site

class Site {
public:
    // `recent_comments`: how many comments "Neueste Kommentare" lists; 0
    // keeps the number the page has.
    Site(fs::path root, std::size_t recent_comments)
        : root_(std::move(root)), front_page_(root_ / "index.html"),
          maker_dir_(root_ / "tevlo-software" / "TevloNewsTray"), recent_comments_(recent_comments) {}

    // Turns a request path into a page: splits it into checked segments, looks among the published
    // articles, then for a file below the root. The front page and the maker's version files get
    // the generated parts inserted into the text read from disk, so the files stay unchanged. It
    // runs on several server threads at once and takes mutex_ where it reads the generated data.
    Reply resolve(const std::string& path) const {
        if (path.empty() || path.front() != '/') {
            return {};
        }
        std::vector<std::string> segments;
        std::size_t start = 1;
        while (start <= path.size()) {
            // The last segment has no slash after it, so the position is limited to the length:
            // "/a/b" gives "a" and "b". Empty segments from double or trailing slashes are
            // skipped.
            const std::size_t slash = std::min(path.find('/', start), path.size());
            std::string segment = path.substr(start, slash - start);
            if (!segment.empty()) {
                if (!safe_segment(segment)) {
                    return {};
                }
                segments.push_back(std::move(segment));
            }
            start = slash + 1;
        }
        const bool directory_form = path.back() == '/';

        // Published articles have no file, so they are looked up first. They answer to the form
        // with the trailing slash, which the generated links use.
        if (segments.size() == 1 && directory_form) {
            const std::lock_guard lock(mutex_);
            for (const Publication& item : published_) {
                if (item.slug == segments.front()) {
                    return {200, generated_page(item), kHtml, item.last_change(), {}};
                }
            }
        }

        fs::path candidate = root_;
        for (const std::string& segment : segments) {
            // Marks the bytes as UTF-8. A plain std::string would be read in the system's code
            // page on Windows, and names with umlauts would not be found.
            candidate /= fs::path(std::u8string(reinterpret_cast<const char8_t*>(segment.data()), segment.size()));
        }
        if (directory_form) {
            candidate /= "index.html";
        }
        std::error_code ec;
        // Follows symbolic links and fails when nothing is there. The comparison with the root has
        // to come after it, since a link inside the folder may lead out of it.
        const fs::path resolved = fs::canonical(candidate, ec);
        if (ec || !inside_root(resolved)) {
            return {};
        }
        if (fs::is_directory(resolved, ec)) {
            // "/ordner" is sent on to "/ordner/". Relative links in its index page would otherwise
            // be resolved one level too high.
            if (!directory_form && fs::is_regular_file(resolved / "index.html", ec)) {
                return {301, {}, {}, {}, path + "/"};
            }
            return {};
        }
        if (!fs::is_regular_file(resolved, ec)) {
            return {};
        }
        std::optional<std::string> body = read_file(resolved);
        if (!body) {
            return {};
        }
        Seconds modified = file_time(resolved);
        // Both sides have to be in canonical form for this to match, so the constructor expects
        // the canonical root that main passes.
        if (resolved == front_page_) {
            const std::lock_guard lock(mutex_);
            insert_publications(*body);
            insert_recent_comments(*body);
            if (!published_.empty()) {
                // The file's own date does not move when an article is published. Without the
                // later of the two, a client that sends If-Modified-Since would be told that
                // nothing changed.
                modified = std::max(modified, published_.back().when);
            }
            if (!commented_.empty()) {
                // The latest comment may belong to an older article, so its place is looked up
                // through commented_.
                modified = std::max(modified, published_[commented_.back().article].last_change());
            }
        }
        if (resolved.parent_path() == maker_dir_) {
            const std::lock_guard lock(mutex_);
            // insert_announcements has already changed the body when it returns true; for other
            // files in the folder body and date stay as they were.
            if (!announced_.empty() && insert_announcements(resolved.filename().string(), *body)) {
                modified = std::max(modified, announced_.back().when);
            }
        }
        return {200, std::move(*body), content_type_for(resolved), modified, {}};
    }

    Publication publish(Seconds when) {
        const std::lock_guard lock(mutex_);
        const std::size_t number = published_.size();
        // The eleventh article has number 10: it takes headline 0 again, in round 1, and becomes
        // "aktuell-11-..." with "(Update 2)" in its title. The running number keeps slugs distinct
        // when headlines repeat.
        const Headline& headline = kHeadlines[number % kHeadlines.size()];
        const std::size_t round = number / kHeadlines.size();
        Publication item{"aktuell-" + std::to_string(number + 1) + "-" + headline.slug, headline.title,
                         headline.summary, when, {}};
        if (round > 0) {
            item.title += " (Update " + std::to_string(round + 1) + ")";
        }
        published_.push_back(item);
        // Returns a copy, so the caller can log it after the lock is released while other threads
        // add to published_.
        return item;
    }

    // A reader's comment on one of the newest published articles, or nothing
    // while no article was published. Returns the comment's address and text.
    std::optional<std::string> comment(Seconds when) {
        const std::lock_guard lock(mutex_);
        if (published_.empty()) {
            return std::nullopt;
        }
        const std::size_t number = commented_.size();
        // Counts back from the newest article. With three articles the comments go to indexes 2,
        // 1, 0 and then 2 again; with eight they rotate over 7 to 3. The early return above keeps
        // the divisor from being 0.
        const std::size_t article =
            published_.size() - 1 - number % std::min(published_.size(), kCommentedArticles);
        Publication& item = published_[article];
        // The number continues over all articles, starting at 1216, so an anchor is never used
        // twice in one run.
        item.comments.push_back({kFirstGeneratedComment + number, kCommenters[number % kCommenters.size()],
                                 kCommentTexts[number % kCommentTexts.size()], when});
        // Comes after the comment was added, as its position is the last index of the article's
        // list.
        commented_.push_back({article, item.comments.size() - 1});
        const Comment& added = item.comments.back();
        // The text is put together while the lock is still held, because `added` and `item` refer
        // into the shared lists.
        return added.author + " zu " + item.title + " (" + comment_address(item, added) + ")";
    }

    // Offers `version` as the newest release, or, when it is empty, a version
    // one step newer than the newest one offered so far. Returns it.
    std::string announce(std::string version, Seconds when) {
        const std::lock_guard lock(mutex_);
        if (version.empty()) {
            // {2026, 6, 5, 2} becomes {2026, 6, 5, 3} and is written "2026.6.5.3", without leading
            // zeros. If no version is known at all, the first one is "1".
            std::vector<unsigned long> newest = newest_version();
            if (newest.empty()) {
                newest = {1};
            } else {
                ++newest.back();
            }
            for (const unsigned long number : newest) {
                version += (version.empty() ? "" : ".") + std::to_string(number);
            }
        }
        announced_.push_back({version, when});
        return version;
    }

private:
    // Kept in the order of announcing; the time serves as the Last-Modified date of the version
    // files.
    struct Announcement {
        std::string version;
        Seconds when;
    };

    // The greatest version in the maker's versions.txt and the announcements.
    // Needs mutex_.
    std::vector<unsigned long> newest_version() const {
        // Vectors compare number by number, so 2026.10 is greater than 2026.9, which a text
        // comparison would get wrong. The empty vector is the smallest, so lines without a version
        // cannot win.
        std::vector<unsigned long> newest;
        // Read again at each call, so edits to the file count. A missing file is treated like an
        // empty one.
        const std::string text = read_file(maker_dir_ / "versions.txt").value_or("");
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // The version stands before the first bar; without a bar the whole line is tried.
            // Comment lines yield no numbers and drop out.
            newest = std::max(newest, version_numbers(trim(std::string_view(line).substr(0, line.find('|')))));
        }
        for (const Announcement& item : announced_) {
            newest = std::max(newest, version_numbers(item.version));
        }
        return newest;
    }

    // The announced versions, newest first, at the top of the version list of
    // versions.txt or versions.html; false for other files. Needs mutex_.
    bool insert_announcements(const std::string& file_name, std::string& body) const {
        std::string lines;
        // Runs backwards over the list, so the latest announcement comes out on top.
        for (auto item = announced_.rbegin(); item != announced_.rend(); ++item) {
            if (file_name == "versions.txt") {
                lines += item->version + " | Neue Version | Eine neuere Ausgabe mit Verbesserungen\n";
            } else {
                lines += "<tr><td>" + item->version +
                         "</td><td>Neue Version</td><td>Eine neuere Ausgabe mit Verbesserungen</td></tr>\n";
            }
        }
        if (file_name == "versions.txt") {
            // Below the comment lines at the head of the file.
            std::size_t at = 0;
            // Moves from line start to line start: in "#a\n#b\n1.0" from 0 to 3 to 6, where the
            // versions begin. A last comment line without a line break ends at the end of the
            // text.
            while (at < body.size() && body[at] == '#') {
                const std::size_t end = body.find('\n', at);
                at = end == std::string::npos ? body.size() : end + 1;
            }
            body.insert(at, lines);
            return true;
        }
        if (file_name == "versions.html") {
            constexpr std::string_view table_body = "<tbody>\n";
            // If the marker is missing, the table stays as it is and the sentence below is still
            // updated.
            if (const std::size_t at = body.find(table_body); at != std::string::npos) {
                body.insert(at + table_body.size(), lines);
            }
            constexpr std::string_view newest = "Die neueste Version ist ";
            if (const std::size_t at = body.find(newest); at != std::string::npos) {
                // The end is a dot followed by a blank, since the version itself contains dots: a
                // search for the dot alone would stop after "2026". The positions are looked up
                // after the insertion above, which may have shifted them.
                if (const std::size_t end = body.find(". ", at); end != std::string::npos) {
                    body.replace(at + newest.size(), end - at - newest.size(), announced_.back().version);
                }
            }
            return true;
        }
        return false;
    }

    // Needs a non-empty segment, which resolve() ensures. The leading dot covers "..", "." and
    // hidden files; backslash and colon are separators on Windows. The length 3 is given because
    // the text contains a zero byte, at which it would otherwise end.
    static bool safe_segment(const std::string& segment) {
        return segment.front() != '.' && segment.find_first_of(std::string_view("\\:\0", 3)) == std::string::npos;
    }

    bool inside_root(const fs::path& resolved) const {
        // Compares whole path components, so "/srv/site-alt" does not count as inside "/srv/site",
        // as it would by comparing characters.
        return std::mismatch(root_.begin(), root_.end(), resolved.begin(), resolved.end()).first == root_.end();
    }

    // Newest first, in place of the site's own cards. The page keeps its
    // length, as a real front page does: each new card pushes the oldest one
    // off it. Needs mutex_.
    void insert_publications(std::string& body) const {
        // Left open after the class, so cards with further attributes are found as well.
        constexpr std::string_view card_start = "<article class=\"item-list\"";
        constexpr std::string_view card_end = "</article>";
        // The place of the first card, remembered before anything is removed. Cards are erased
        // from the bottom up, and so this position stays valid even when all of them go.
        const auto position = body.find(card_start);
        if (position == std::string::npos) {
            return;
        }
        std::size_t replaced = 0;
        // Counts the cards that could be removed. With three cards on the page and five articles
        // published it ends at 3, and just the three newest articles are shown.
        for (; replaced < published_.size(); ++replaced) {
            const auto last = body.rfind(card_start);
            const auto end = last == std::string::npos ? last : body.find(card_end, last);
            if (end == std::string::npos) {
                break;
            }
            body.erase(last, end + card_end.size() - last);
        }
        std::string cards;
        // `replaced` is at most the number of articles, so the end of the range stays within the
        // list.
        for (auto item = published_.rbegin(); item != published_.rbegin() + static_cast<std::ptrdiff_t>(replaced);
             ++item) {
            cards += generated_card(*item);
        }
        body.insert(position, cards);
    }

    // Newest first, above the site's own comments in "Neueste Kommentare",
    // which keeps its length. Needs mutex_.
    void insert_recent_comments(std::string& body) const {
        constexpr std::string_view list_start = "<ul id=\"recentcomments\">\n";
        constexpr std::string_view item_start = "<li class=\"recentcomments\">";
        constexpr std::string_view item_end = "</li>\n";
        const auto start = body.find(list_start);
        const auto end = start == std::string::npos ? start : body.find("</ul>", start);
        // Leaves the page alone when the list is missing, or when there is neither a generated
        // comment nor a wanted number.
        if (end == std::string::npos || (commented_.empty() && recent_comments_ == 0)) {
            return;
        }
        const std::size_t inner = start + list_start.size();
        std::vector<std::string> own;
        // Collects the site's own lines in page order. A search without result gives npos, which
        // is greater than `end`, so the same test ends the loop.
        for (auto at = body.find(item_start, inner); at < end; at = body.find(item_start, at)) {
            const auto stop = body.find(item_end, at);
            if (stop == std::string::npos || stop > end) {
                break;
            }
            own.push_back(body.substr(at, stop + item_end.size() - at));
            at = stop;
        }
        // If the page lists five and two were generated, the two come first and three of its own
        // follow. With 20 wanted, all seven appear, since there are no more.
        const std::size_t shown = recent_comments_ == 0 ? own.size() : recent_comments_;
        std::string items;
        std::size_t listed = 0;
        for (auto made = commented_.rbegin(); made != commented_.rend() && listed < shown; ++made, ++listed) {
            const Publication& item = published_[made->article];
            items += recent_comment_item(item, item.comments[made->position]);
        }
        for (auto line = own.begin(); line != own.end() && listed < shown; ++line, ++listed) {
            items += *line;
        }
        // Replaces everything between the list's start and its closing tag, so text there that is
        // not an item disappears too.
        body.replace(inner, end - inner, items);
    }

    // Indexes into published_ and that article's comments. Pointers would break when a vector
    // grows; the indexes stay valid because both lists are only appended to.
    struct CommentPlace {
        std::size_t article;
        std::size_t position;
    };

    // Declared before the two paths below because the constructor builds them from it, and members
    // are initialised in the order of declaration.
    fs::path root_;
    fs::path front_page_;
    fs::path maker_dir_;
    // Guards published_, commented_ and announced_. It is mutable so that the const resolve() can
    // lock it. The paths and recent_comments_ do not change after construction and need no lock.
    mutable std::mutex mutex_;
    // Oldest first. Entries are not removed or reordered, as CommentPlace holds indexes into this
    // list.
    std::vector<Publication> published_;
    // Where each comment is, oldest first.
    std::vector<CommentPlace> commented_;
    std::size_t recent_comments_;
    std::vector<Announcement> announced_;
};

// Whole seconds, the precision of HTTP dates, so times compare equal after a round trip through a
// header.
Seconds now_seconds() { return std::chrono::floor<std::chrono::seconds>(Clock::now()); }

void announce_now(Site& site, std::string version) {
    const std::string announced = site.announce(std::move(version), now_seconds());
    // Joined into one text before it is written, so that output from several threads is less
    // likely to mix within a line. It goes to standard error, as standard output carries the base
    // address.
    std::cerr << "Neue Version angekündigt: " + announced + "\n" << std::flush;
}

// Handed over as a provider of known length, which httplib sends as it is:
// content it holds itself it compresses with brotli at its slowest setting
// for every client that accepts brotli, some 10 ms a page, which made the
// demo site the slowest step of a long run.
void send(httplib::Response& response, std::string body, const std::string& content_type) {
    // The library calls the provider after the request handler has returned. Sharing ownership
    // with the lambda keeps the text alive until the response is finished.
    const auto text = std::make_shared<const std::string>(std::move(body));
    response.set_content_provider(text->size(), content_type,
                                  [text](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      // The library may ask for a part, so offset and length have
                                      // to be respected.
                                      return sink.write(text->data() + offset, length);
                                  });
}

// Called from request threads, the publisher thread and the main loop. The lock is taken inside
// publish(), and the message uses the returned copy.
void publish_article(Site& site, Seconds when) {
    const Publication item = site.publish(when);
    std::cerr << "Neuer Artikel: " + item.title + " (/" + item.slug + "/)\n" << std::flush;
}

// False while no article was published that a comment could belong to.
bool publish_comment(Site& site, Seconds when) {
    const std::optional<std::string> made = site.comment(when);
    if (made) {
        std::cerr << "Neuer Kommentar: " + *made + "\n" << std::flush;
    }
    return made.has_value();
}

// So that a slip of the finger cannot keep the server busy for hours.
constexpr std::size_t kMaxPublishedAtOnce = 10000;

// POST /publish?articles=N&comments=M&at=2027-01-05T08:00:00Z publishes at
// once, at that moment (UTC) or, without `at`, now; without either count it
// publishes one article. A test that runs on a clock of its own drives the
// site with it.
void publish_on_request(Site& site, const httplib::Request& request, httplib::Response& response) {
    constexpr const char* kText = "text/plain; charset=utf-8";
    // One article is the default for a request without counts. "comments=2" alone gives 0 articles
    // and 2 comments; "articles=3&comments=2" gives 3 and 2.
    std::size_t articles = request.has_param("comments") ? 0 : 1;
    std::size_t comments = 0;
    std::optional<Seconds> when = now_seconds();
    // The pointers let one loop check and fill both counts. All parameters are checked before
    // anything is published, so a 400 answer leaves the site unchanged.
    for (const auto& [name, count] : {std::pair{"articles", &articles}, std::pair{"comments", &comments}}) {
        if (request.has_param(name) &&
            (!parse_number(request.get_param_value(name), *count) || *count > kMaxPublishedAtOnce)) {
            response.status = 400;
            send(response, std::string("Ungültiger Wert für ") + name + "\n", kText);
            return;
        }
    }
    if (request.has_param("at")) {
        // A malformed time empties `when`, and that is what the next test looks for.
        when = parse_iso_utc(request.get_param_value("at"));
    }
    if (!when) {
        response.status = 400;
        send(response, "Ungültiger Wert für at\n", kText);
        return;
    }
    // Articles come first, so comments from the same request can go to them.
    for (std::size_t made = 0; made < articles; ++made) {
        publish_article(site, *when);
    }
    for (std::size_t made = 0; made < comments; ++made) {
        // Fails only while there is no article, so it happens at the first comment or not at all,
        // and nothing is half done.
        if (!publish_comment(site, *when)) {
            response.status = 409;
            send(response, "Kommentare brauchen einen veröffentlichten Artikel.\n", kText);
            return;
        }
    }
    response.status = 200;
    send(response, "Veröffentlicht: " + std::to_string(articles) + " Artikel, " + std::to_string(comments) +
                       " Kommentare\n",
         kText);
}

// If-None-Match decides alone when present; otherwise If-Modified-Since.
bool not_modified(const httplib::Request& request, const std::string& tag, Seconds last_modified) {
    // A tag that does not match ends the matter without looking at the date: two changes within
    // one second share a date but have different tags.
    if (request.has_header("If-None-Match")) {
        return entity_tag_matches(request.get_header_value("If-None-Match"), tag);
    }
    if (request.has_header("If-Modified-Since")) {
        const auto since = parse_http_date(request.get_header_value("If-Modified-Since"));
        // Equal times count as unchanged. A date that cannot be read gives false, and the client
        // gets the full page.
        return since && last_modified <= *since;
    }
    return false;
}

void serve(const Site& site, const Options& options, const httplib::Request& request, httplib::Response& response) {
    if (options.slow_ms > 0) {
        // Holds up the thread that serves this request. It comes before the lookup, so redirects,
        // 404 and 304 answers are delayed as well.
        std::this_thread::sleep_for(std::chrono::milliseconds(options.slow_ms));
    }
    Reply reply = site.resolve(request.path);
    if (reply.status == 301) {
        response.set_redirect(reply.location, 301);
        return;
    }
    if (reply.status != 200) {
        response.status = 404;
        send(response, not_found_page(), kHtml);
        return;
    }
    // Computed from the finished body with all insertions, so a new article or comment on the page
    // changes it.
    const std::string tag = entity_tag(reply.body);
    response.set_header("ETag", tag);
    response.set_header("Last-Modified", http_date(reply.last_modified));
    // The client may keep a copy but has to ask again before using it, which leads to the
    // conditional requests answered below.
    response.set_header("Cache-Control", "no-cache");
    // The headers are already set here, so a 304 carries the tag and the date too.
    if (not_modified(request, tag, reply.last_modified)) {
        response.status = 304;
        return;
    }
    response.status = 200;
    // The body can be moved because the tag was computed before and nothing reads it afterwards.
    send(response, std::move(reply.body), reply.content_type);
}

void log_request(const httplib::Request& request, const httplib::Response& response) {
    std::string line = request.method + " " + request.path + " -> " + std::to_string(response.status) + "\n";
    std::cerr << line << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
    bool help = false;
    const std::optional<Options> options = parse_options(argc, argv, help);
    if (!options) {
        print_usage(help ? std::cout : std::cerr, argv[0]);
        // Exit status 0 for help, 2 for wrong arguments; a missing folder or an unavailable port
        // gives 1 further below.
        return help ? 0 : 2;
    }
    std::error_code ec;
    // Resolves links and relative parts once. Site compares canonical paths with this root, so
    // another form would find no file.
    const fs::path root = fs::canonical(options->root, ec);
    if (ec || !fs::is_directory(root, ec)) {
        std::cerr << "Seitenordner nicht gefunden: " << options->root.string() << '\n';
        return 1;
    }

    // Declared before the server and the threads that refer to it, so it is destroyed after them.
    Site site(root, options->recent_comments);
    if (!options->announce_version.empty()) {
        // Done before the server listens, so even the first request sees the announced version.
        announce_now(site, options->announce_version);
    }
    httplib::Server server;
    // Takes every GET path and leaves the decision to resolve(). The handler runs on several
    // threads at once, so it may touch shared data only through Site's locked methods.
    server.Get(".*", [&site, &options](const httplib::Request& request, httplib::Response& response) {
        serve(site, *options, request, response);
    });
    server.Post("/publish", [&site](const httplib::Request& request, httplib::Response& response) {
        publish_on_request(site, request, response);
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Covers a 404 that has no text yet, such as the library's answer to a POST on an unknown
        // address. The 400 and 409 answers are left alone.
        if (response.status == 404 && response.body.empty()) {
            response.set_content(not_found_page(), kHtml);
        }
    });
    server.set_logger(log_request);
    // Headers and body leave in separate writes; without this every answer
    // waits for the client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);

    // Binding comes before the listener thread starts, so the actual port is known for the first
    // output line. A failed bind to a fixed port is turned into -1 to share the test below.
    const int port = options->port == 0 ? server.bind_to_any_port(kHost)
                                        : (server.bind_to_port(kHost, options->port) ? options->port : -1);
    if (port <= 0) {
        std::cerr << "Port " << options->port << " auf " << kHost << " ist nicht verfügbar.\n";
        return 1;
    }
    // Set before the address is printed, so a program that waits for that line can send signals
    // straight away.
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);
#ifdef SIGUSR1
    std::signal(SIGUSR1, request_publication);
    std::signal(SIGUSR2, request_announcement);
#endif
#ifdef SIGPIPE
    // A client that closes its connection early would otherwise end the whole process at the next
    // write; now the write just fails.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    // std::endl flushes, which matters when the output is a pipe: the program that started the
    // server waits for this line to learn the port.
    std::cout << "http://" << kHost << ':' << port << '/' << std::endl;
    std::cerr << "Seite aus " << root.string() << "; Ende mit Strg+C.\n";

    std::atomic<bool> listener_done{false};
    // The call blocks until the server stops. The flag is set on any return, so the main loop also
    // ends when listening fails by itself.
    std::thread listener([&server, &listener_done] {
        server.listen_after_bind();
        listener_done = true;
    });

    // Stays without a thread when no interval was given, which the joinable() test at the end
    // relies on.
    std::jthread publisher;
    if (options->publish_every_seconds > 0.0) {
        // 1.5 seconds become 1500 ms. Very small values become 0 and are raised to 1 ms in the
        // wait, so the loop cannot run without a pause.
        const auto period = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::duration<double>(options->publish_every_seconds));
        publisher = std::jthread([&site, period](std::stop_token stop) {
            // Nobody notifies this condition. It is used because its wait can be ended by the stop
            // token, unlike a plain sleep.
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            // The predicate stays false, so the wait returns false both after the period and after
            // a stop request; the second test tells them apart. The first article appears after
            // one full period, not at the start.
            while (!wake.wait_for(lock, stop, std::max(period, std::chrono::milliseconds(1)), [] { return false; }) &&
                   !stop.stop_requested()) {
                publish_article(site, now_seconds());
            }
        });
    }

    // stop() only takes effect once the accept loop runs.
    while (!server.is_running() && !listener_done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // How many requests have been carried out. The handlers only count up and nothing resets their
    // counters, so a signal that arrives in between is not lost.
    std::sig_atomic_t published_on_request = 0;
    std::sig_atomic_t announced_on_request = 0;
    while (g_stop_requested == 0 && !listener_done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Catches up one article at a time: with 2 done and 5 requested it publishes three.
        for (; published_on_request != g_publish_requests; ++published_on_request) {
            publish_article(site, now_seconds());
        }
        for (; announced_on_request != g_announce_requests; ++announced_on_request) {
            // The empty version makes announce() choose the next one by itself.
            announce_now(site, {});
        }
    }
    if (publisher.joinable()) {
        // Wakes the waiting thread at once, so a long interval does not delay the end of the
        // program.
        publisher.request_stop();
        publisher.join();
    }
    // Makes listen_after_bind() return, and without that the join below would wait forever. The
    // join is needed because destroying a running std::thread terminates the process.
    server.stop();
    listener.join();
    std::cerr << "Server beendet.\n";
    return 0;
}
