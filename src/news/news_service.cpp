/*
 * Turns one front-page request into lists of articles, comments and service entries. fetch sends
 * the stored validators, resolves the known entry times and then takes one of four paths: a 304
 * with cached articles rebuilds the lists from the request, a 304 without them asks once more with
 * no validators, a status of 400 or above throws, and any other status is parsed as a new page.
 * Both paths that build a result apply known times before enrichment. The session passed through
 * carries the check's deadline and its count of unread pages.
 */
#include "news/news_service.h"

#include "core/app_metadata.h"
#include "news/front_page.h"
#include "news/html.h"
#include "news/service_pages.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tevlo::news {

namespace {

// Service pages are read for at least as many entries as the timeline can show.
ParseLimit service_limit_for(ParseLimit limit) {
    // Raises a small positive limit only: 1 becomes MAX_TIMELINE_ENTRY_COUNT, while a limit above
    // that constant stays. An absent, zero or negative limit is passed on as it is, because
    // limit_reached reads it as no limit and max would turn it into one.
    if (limit && *limit > 0) {
        return std::max(*limit, core::MAX_TIMELINE_ENTRY_COUNT);
    }
    return limit;
}

// Fresh records through the stored form, so the caller's lists stay untouched.
template <typename Record>
std::vector<Record> copies_of(const std::optional<std::vector<Record>>& records, ParseLimit limit) {
    std::vector<Record> copies;
    if (!records) {
        return copies;
    }
    for (const Record& record : *records) {
        // Checked before the copy is made, so a limit of 2 over three records keeps the first two.
        if (limit_reached(copies.size(), limit)) {
            break;
        }
        copies.push_back(Record::from_dict(record.to_dict()));
    }
    return copies;
}

// The pointer leads into the request's own list, so it holds only as long as the request does.
// Null means there was no list at all, which differs from an empty one.
template <typename Record>
const std::vector<Record>* pointer_to(const std::optional<std::vector<Record>>& records) {
    return records ? &*records : nullptr;
}

// The document is built in place: it cannot be moved.
std::optional<html::Document> parse_front_page(const std::string& body) {
    try {
        return std::optional<html::Document>(std::in_place, body);
    } catch (const html::PageTooLarge&) {
        throw NewsServiceError(core::FetchStatus::warning, "Die Startseite ist zu umfangreich, um sie zu lesen.");
    }
}

// Times handed over in the request win, then the local file, and only a request with neither costs
// a download. A path that is set ends the search even if its file yields an empty map.
KnownTimes resolve_known_times(const FetchRequest& request, NewsSession& session) {
    if (request.known_entry_times) {
        return *request.known_entry_times;
    }
    if (request.known_entry_times_path) {
        return load_known_entry_times(*request.known_entry_times_path);
    }
    return _fetch_known_entry_times(session);
}

NewsFetchResult fetch(const FetchRequest& request, NewsSession& session, bool repeated) {
    const ParseLimit service_limit = service_limit_for(request.limit);
    net::HttpHeaders validators;
    // A validator that fails the check is left out of the headers, which makes the request
    // unconditional for that value instead of failing.
    if (!request.etag.empty() && plausible_validator(request.etag)) {
        validators.emplace_back("If-None-Match", request.etag);
    }
    if (!request.last_modified.empty() && plausible_validator(request.last_modified)) {
        validators.emplace_back("If-Modified-Since", request.last_modified);
    }

    net::HttpResponse response;
    try {
        response = session.get(session.site().NEWS_WEBSITE, PAGE_ACCEPT_HEADER, session.timeouts().front_page,
                               validators);
    } catch (const net::HttpError& error) {
        // Only an unreachable host is reported as offline; other transport failures become a
        // warning. HTTP error statuses do not come through here, they are handled further down.
        if (error.kind() == net::HttpFailure::Unreachable) {
            throw NewsServiceError(core::FetchStatus::offline, "Keine Internetverbindung.");
        }
        throw NewsServiceError(core::FetchStatus::warning, "Die Startseite konnte nicht geladen werden.");
    }

    // Resolved after the front page was requested, so a failed connection throws before any file
    // or download is touched. It stands before the status checks because the 304 paths need the
    // times too.
    const KnownTimes known_times = resolve_known_times(request, session);

    if (response.status == 304 && request.cached_articles && !request.cached_articles->empty()) {
        NewsFetchResult result;
        result.articles = copies_of(request.cached_articles, request.limit);
        result.comments = copies_of(request.cached_comments, request.limit);
        // Service pages are read before the enrichment here, so they have the first claim on the
        // session's deadline. The path for a new page does it the other way round.
        ServiceEntriesResult service = _fetch_service_entries(service_limit, &known_times, session);
        result.service_categories_checked = std::move(service.categories_checked);
        // The cached entries stand in only when no category was checked. If categories were
        // checked and gave no entries, the result stays empty, so entries gone from the site do
        // not come back from the cache.
        result.service_entries = result.service_categories_checked.empty()
                                     ? copies_of(request.cached_service_entries, request.limit)
                                     : std::move(service.entries);
        _apply_known_article_times(result.articles, known_times);
        _apply_known_comment_times(result.comments, known_times);
        _enrich_article_publication_times(result.articles, pointer_to(request.cached_articles), session);
        _enrich_comment_publication_times(result.comments, pointer_to(request.cached_comments), session);
        result.etag = request.etag;
        result.last_modified = request.last_modified;
        result.not_modified = true;
        result.pages_left_unread = session.pages_left_unread();
        return result;
    }

    if (response.status == 304) {
        // A second "not modified" to a request without validators would leave
        // nothing to show; the site is misbehaving.
        if (repeated) {
            throw NewsServiceError(core::FetchStatus::warning, "Die Startseite konnte nicht geladen werden.");
        }
        // The etag and last_modified of the new request stay empty, so the server gets no
        // condition to answer with 304.
        FetchRequest again;
        again.limit = request.limit;
        again.cached_service_entries = request.cached_service_entries;
        again.known_entry_times_path = request.known_entry_times_path;
        // Handing over the resolved times, even an empty map, keeps the second round from loading
        // or downloading them again.
        again.known_entry_times = known_times;
        return fetch(again, session, true);
    }

    if (response.status >= 400) {
        // Only these two answers ask for a pause; elsewhere the header means nothing.
        const std::optional<std::chrono::seconds> retry_after =
            response.status == 429 || response.status == 503
                ? net::retry_after_wait(response.header("Retry-After"), std::chrono::system_clock::now())
                : std::nullopt;
        throw NewsServiceError(core::FetchStatus::warning,
                               "Tevlo News meldet HTTP " + std::to_string(response.status) + ".", retry_after);
    }

    NewsFetchResult result;
    const std::string& base = session.site().NEWS_WEBSITE;
    // parse_front_page either returns a document or throws, so the value can be dereferenced
    // without a test.
    const std::optional<html::Document> front_page = parse_front_page(response.body);
    result.articles = _parse_articles_from_page(*front_page, request.limit, base);
    result.comments = _parse_recent_comments_from_page(*front_page, request.limit, base);
    _apply_known_article_times(result.articles, known_times);
    _apply_known_comment_times(result.comments, known_times);
    _enrich_article_publication_times(result.articles, pointer_to(request.cached_articles), session);
    _enrich_comment_publication_times(result.comments, pointer_to(request.cached_comments), session);
    ServiceEntriesResult service = _fetch_service_entries(service_limit, &known_times, session);
    result.service_entries = std::move(service.entries);
    result.service_categories_checked = std::move(service.categories_checked);
    // Stored as received; plausible_validator judges the value when a later request wants to send
    // it.
    result.etag = response.header("ETag");
    result.last_modified = response.header("Last-Modified");
    result.not_modified = false;
    result.pages_left_unread = session.pages_left_unread();
    return result;
}

}  // namespace

bool plausible_validator(std::string_view value) {
    return value.size() <= VALIDATOR_MAX_BYTES && std::ranges::none_of(value, [](char c) {
               // Without the cast, a platform with signed char would see bytes from 0x80 up as
               // negative, and a value with such bytes would count as having control characters.
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7F;
           });
}

NewsFetchResult fetch_latest_articles(const FetchRequest& request, NewsSession& session) {
    return fetch(request, session, false);
}

// The session is created here, so the deadline starts with this call and its connection ends with
// it.
NewsFetchResult fetch_latest_articles(const FetchRequest& request) {
    NewsSession session;
    return fetch_latest_articles(request, session);
}

}  // namespace tevlo::news
