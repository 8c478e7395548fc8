/*
 * Converts news records to and from their stored JSON form and derives the texts by which they are
 * recognised again. The from_dict overloads share one template reader per record type; for
 * comments and service entries it normalises links first and then builds a missing id from the
 * result. Ids and lookup keys are separate: ids tell records apart, while the keys are looser and
 * serve to find known times by title, author or category. A change to the folding, trimming or
 * joining here changes the derived values, which then no longer match those stored earlier.
 */
#include "news/records.h"

#include "core/app_metadata.h"
#include "text/text.h"

#include <utility>

namespace tevlo::news {
namespace {


// Truth as stored maps have always been read: only null, zero, an empty text,
// array or object are false besides false itself.
template <class Json>
bool flag_field(const Json& map, const char* key, bool when_missing) {
    const auto found = map.find(key);
    // The default applies only to a missing key. A key stored as null goes on to the last line and
    // reads as false, even where the default is true.
    if (found == map.end()) {
        return when_missing;
    }
    const Json& value = *found;
    if (value.is_boolean()) {
        return value.template get<bool>();
    }
    if (value.is_number()) {
        // Fractions count as well: 0.5 is true, 0.0 is false.
        return value != 0;
    }
    if (value.is_string()) {
        return !value.template get_ref<const std::string&>().empty();
    }
    // Left over are null, arrays and objects; empty() is true for null, so null reads as false.
    return !value.empty();
}

// The template lets json and ordered_json share one reader. A record without a "read" flag counts
// as read, so old data does not turn up as new, and without "archived" it counts as current. The
// url is kept as stored, with no normalising.
template <class Json>
Article article_from(const Json& map) {
    return Article{
        .title = text::_text_member(map, "title"),
        .url = text::_text_member(map, "url"),
        .image_url = text::_text_member(map, "image_url"),
        .summary = text::_text_member(map, "summary"),
        .published_text = text::_text_member(map, "published_text"),
        .published_iso = text::_text_member(map, "published_iso"),
        .read = flag_field(map, "read", true),
        .archived = flag_field(map, "archived", false),
        .archived_iso = text::_text_member(map, "archived_iso"),
    };
}

template <class Json>
RecentComment comment_from(const Json& map) {
    RecentComment comment{
        .author = text::_text_member(map, "author"),
        .article_title = text::_text_member(map, "article_title"),
        .article_url = normalize_article_url(text::_text_member(map, "article_url")),
        .comment_url = normalize_comment_url(text::_text_member(map, "comment_url")),
        .raw_text = text::_text_member(map, "raw_text"),
        .comment_id = text::_text_member(map, "comment_id"),
        .published_iso = text::_text_member(map, "published_iso"),
        .read = flag_field(map, "read", true),
        .archived = flag_field(map, "archived", false),
        .archived_iso = text::_text_member(map, "archived_iso"),
    };
    // Must follow the normalising above: with a comment link the id is that resolved link, and
    // otherwise the cleaned article link goes into the digest. A stored id is kept even if the
    // other fields would now give a different one.
    if (comment.comment_id.empty()) {
        comment.comment_id = build_comment_id(comment_id_parts(comment));
    }
    return comment;
}

// The link goes through normalize_comment_url, so its query and fragment survive; they may be what
// tells two entries apart.
template <class Json>
ServiceEntry service_entry_from(const Json& map) {
    ServiceEntry entry{
        .category = text::_text_member(map, "category"),
        .category_label = text::_text_member(map, "category_label"),
        .title = text::_text_member(map, "title"),
        .url = normalize_comment_url(text::_text_member(map, "url")),
        .published_text = text::_text_member(map, "published_text"),
        .published_iso = text::_text_member(map, "published_iso"),
        .summary = text::_text_member(map, "summary"),
        .entry_id = text::_text_member(map, "entry_id"),
        .event_iso = text::_text_member(map, "event_iso"),
        .event_text = text::_text_member(map, "event_text"),
        .read = flag_field(map, "read", true),
        .archived = flag_field(map, "archived", false),
        .archived_iso = text::_text_member(map, "archived_iso"),
    };
    // A missing id is built from the resolved link, so a relative and an absolute form of the same
    // link give the same id.
    if (entry.entry_id.empty()) {
        entry.entry_id = build_service_entry_id(entry.category, entry.title, entry.url, entry.published_text);
    }
    return entry;
}

// The line breaks keep the field borders in the hash: "ab" with "c" and "a" with "bc" would
// otherwise join to the same text. The order of the arguments counts too.
std::string digest_of_lines(const std::string& first, const std::string& second, const std::string& third,
                            const std::string& fourth) {
    return text::sha256_hex(first + '\n' + second + '\n' + third + '\n' + fourth);
}

// Trims only the ends; runs of spaces inside the text stay, unlike in _lookup_text.
std::string folded(std::string_view text) {
    return text::case_fold(text::trim(text));
}

}  // namespace

// The key names must match those article_from reads, since copies are made by writing a record and
// reading it back; a field missing on either side would be lost without an error.
nlohmann::ordered_json Article::to_dict() const {
    return {
        {"title", title},
        {"url", url},
        {"image_url", image_url},
        {"summary", summary},
        {"published_text", published_text},
        {"published_iso", published_iso},
        {"read", read},
        {"archived", archived},
        {"archived_iso", archived_iso},
    };
}

Article Article::from_dict(const nlohmann::json& map) { return article_from(map); }
Article Article::from_dict(const nlohmann::ordered_json& map) { return article_from(map); }

nlohmann::ordered_json RecentComment::to_dict() const {
    return {
        {"author", author},
        {"article_title", article_title},
        {"article_url", article_url},
        {"comment_url", comment_url},
        {"raw_text", raw_text},
        {"comment_id", comment_id},
        {"published_iso", published_iso},
        {"read", read},
        {"archived", archived},
        {"archived_iso", archived_iso},
    };
}

RecentComment RecentComment::from_dict(const nlohmann::json& map) { return comment_from(map); }
RecentComment RecentComment::from_dict(const nlohmann::ordered_json& map) { return comment_from(map); }

nlohmann::ordered_json ServiceEntry::to_dict() const {
    return {
        {"category", category},
        {"category_label", category_label},
        {"title", title},
        {"url", url},
        {"published_text", published_text},
        {"published_iso", published_iso},
        {"summary", summary},
        {"entry_id", entry_id},
        {"event_iso", event_iso},
        {"event_text", event_text},
        {"read", read},
        {"archived", archived},
        {"archived_iso", archived_iso},
    };
}

ServiceEntry ServiceEntry::from_dict(const nlohmann::json& map) { return service_entry_from(map); }
ServiceEntry ServiceEntry::from_dict(const nlohmann::ordered_json& map) { return service_entry_from(map); }

NewsServiceError::NewsServiceError(core::FetchStatus status, const std::string& message,
                                   std::optional<std::chrono::seconds> retry_after)
    : std::runtime_error(message), status_(status), retry_after_(retry_after) {}

// Blank input gives an empty text instead of being resolved against the base, so a missing link is
// not mistaken for a link to the site itself.
std::string normalize_comment_url(std::string_view url, std::string_view base) {
    const std::string trimmed = text::trim(url);
    return trimmed.empty() ? trimmed : text::resolve_url(base, trimmed);
}

std::string normalize_comment_url(std::string_view url) {
    return normalize_comment_url(url, core::site().NEWS_WEBSITE);
}

std::string normalize_article_url(std::string_view url, std::string_view base) {
    std::string resolved = normalize_comment_url(url, base);
    if (resolved.empty()) {
        return resolved;
    }
    // The cut comes before the slash is added, or the slash would end up behind the query. The
    // path "/artikel/7?page=2#c4" becomes "/artikel/7/", as does "/artikel/7", so both forms
    // compare equal.
    if (const std::size_t cut = resolved.find_first_of("?#"); cut != std::string::npos) {
        resolved.erase(cut);
    }
    if (!resolved.ends_with('/')) {
        resolved += '/';
    }
    return resolved;
}

std::string normalize_article_url(std::string_view url) {
    return normalize_article_url(url, core::site().NEWS_WEBSITE);
}

// A comment link is used as the id unchanged. Only without one does the digest of author, title,
// article link and text serve, and then an edited text gives a new id. The article link is trimmed
// but not folded, as the case of a path can matter.
std::string build_comment_id(const CommentIdParts& parts) {
    if (!parts.comment_url.empty()) {
        return std::string(parts.comment_url);
    }
    return digest_of_lines(folded(parts.author), folded(parts.article_title), text::trim(parts.article_url),
                           folded(parts.raw_text));
}

CommentIdParts comment_id_parts(const RecentComment& comment) {
    return CommentIdParts{
        .author = comment.author,
        .article_title = comment.article_title,
        .article_url = comment.article_url,
        .comment_url = comment.comment_url,
        .raw_text = comment.raw_text,
    };
}

// Unlike for comments, the link alone is not the id: entries sharing a link stay apart when
// category, title or publication text differs.
std::string build_service_entry_id(std::string_view category, std::string_view title, std::string_view url,
                                   std::string_view published_text) {
    return digest_of_lines(folded(category), folded(title), text::trim(url), folded(published_text));
}

// Collapsing whitespace and folding case make "Neues  Haus" and "neues haus" the same key.
std::string _lookup_text(std::string_view value) {
    return text::case_fold(text::collapse_whitespace(value));
}

// The leading word keeps the three kinds apart in one map, so an article and a service entry with
// the same title do not collide.
LookupKey _known_article_key(std::string_view title) {
    return {"article", _lookup_text(title)};
}

LookupKey _known_service_key(std::string_view category, std::string_view title) {
    return {"service", folded(category), _lookup_text(title)};
}

// Comments by one author under the same article title share this key, so it cannot stand in for
// the comment id.
LookupKey _known_comment_key(std::string_view author, std::string_view article_title) {
    return {"comment", _lookup_text(author), _lookup_text(article_title)};
}

bool is_spurious_meeting_entry(const ServiceEntry& entry) {
    if (entry.category != "meetings") {
        return false;
    }
    const std::string title = text::case_fold(entry.title);
    // Whole words are needed because "sitzungsraum" itself begins with "sitzung". "Sitzungsraum 2"
    // is spurious, "Sitzung im Sitzungsraum" is not.
    return text::contains_whole_word(title, "sitzungsraum") && !text::contains_whole_word(title, "sitzung");
}

bool is_dated_ad(const ServiceEntry& entry) { return entry.category == "jobs" || entry.category == "homes"; }

// "2026-04-03T10:00" gives "2026-04-03"; without a "T", find returns npos and the whole text is
// kept. The result is a view into the caller's text and must not outlive it.
std::string_view publication_day(std::string_view iso) { return iso.substr(0, iso.find('T')); }

// An unknown day agrees with any other. Days are compared as written, without converting offsets:
// 2026-04-03T23:30+00:00 and 2026-04-04T01:30+02:00 are the same moment but do not agree.
bool publication_days_agree(std::string_view iso, std::string_view other_iso) {
    const std::string_view day = publication_day(iso);
    const std::string_view other_day = publication_day(other_iso);
    return day.empty() || other_day.empty() || day == other_day;
}

}  // namespace tevlo::news
