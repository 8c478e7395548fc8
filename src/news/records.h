#pragma once

// The entry records of the news service, their stored map form, address
// normalisation, identities and the lookup keys of known entry times.

#include "core/states.h"
#include "text/text.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::news {

// One news article of the front page; identified by its normalised url.
struct Article {
    std::string title;
    std::string url;
    std::string image_url;
    std::string summary;
    std::string published_text;
    std::string published_iso;
    bool read = true;
    bool archived = false;
    std::string archived_iso;

    nlohmann::ordered_json to_dict() const;
    // Never fails; the url is only trimmed, not normalised.
    static Article from_dict(const nlohmann::json& map);
    static Article from_dict(const nlohmann::ordered_json& map);

    bool operator==(const Article&) const = default;
};

// One entry of the site's list of recent comments; identified by comment_id.
struct RecentComment {
    std::string author;
    std::string article_title;
    std::string article_url;
    std::string comment_url;
    std::string raw_text;
    std::string comment_id;
    std::string published_iso;
    bool read = true;
    bool archived = false;
    std::string archived_iso;

    nlohmann::ordered_json to_dict() const;
    // Never fails; normalises both addresses and builds a missing comment_id.
    static RecentComment from_dict(const nlohmann::json& map);
    static RecentComment from_dict(const nlohmann::ordered_json& map);

    bool operator==(const RecentComment&) const = default;
};

// One entry of a service page (jobs, homes, meetings); identified by entry_id.
struct ServiceEntry {
    std::string category;
    std::string category_label;
    std::string title;
    std::string url;
    std::string published_text;
    std::string published_iso;
    std::string summary;
    std::string entry_id;
    std::string event_iso;
    std::string event_text;
    bool read = true;
    bool archived = false;
    std::string archived_iso;

    nlohmann::ordered_json to_dict() const;
    // Never fails; normalises the url and builds a missing entry_id.
    static ServiceEntry from_dict(const nlohmann::json& map);
    static ServiceEntry from_dict(const nlohmann::ordered_json& map);

    bool operator==(const ServiceEntry&) const = default;
};

// A "meetings" entry whose title names a meeting room rather than a meeting.
bool is_spurious_meeting_entry(const ServiceEntry& entry);

// Job and home ads: the site dates them by day, and titles repeat, so a
// same-titled ad of another day is another ad.
bool is_dated_ad(const ServiceEntry& entry);
// "YYYY-MM-DD" of an ISO value; empty for an empty value.
std::string_view publication_day(std::string_view iso);
// Two publication times may belong to one ad: both fall on one day, or one
// of them has no date.
bool publication_days_agree(std::string_view iso, std::string_view other_iso);

// The three kinds of entries together, current and archived, as the settings
// hold them.
struct EntryLists {
    std::vector<Article> articles;
    std::vector<RecentComment> comments;
    std::vector<ServiceEntry> service_entries;

    bool operator==(const EntryLists&) const = default;
};

// The records of the objects in a stored JSON array, in order; anything that is
// not an array gives none, and items that are not objects are skipped.
template <class Record, class Json>
std::vector<Record> records_from_array(const Json& array) {
    std::vector<Record> records;
    if (!array.is_array()) {
        return records;
    }
    for (const auto& item : array) {
        if (item.is_object()) {
            records.push_back(Record::from_dict(item));
        }
    }
    return records;
}

// The stored form of the records that `keep` selects, in order.
template <class Record, class Keep>
nlohmann::ordered_json maps_of(const std::vector<Record>& records, Keep keep) {
    nlohmann::ordered_json maps = nlohmann::ordered_json::array();
    for (const Record& record : records) {
        if (keep(record)) {
            maps.push_back(record.to_dict());
        }
    }
    return maps;
}

// What one fetch returns.
struct NewsFetchResult {
    std::vector<Article> articles;
    std::vector<RecentComment> comments;
    std::vector<ServiceEntry> service_entries;
    // Only for these categories may a missing entry be taken as gone.
    std::set<std::string> service_categories_checked;
    std::string etag;
    std::string last_modified;
    bool not_modified = false;
    // Pages the deadline of the whole check left unread; their entries keep
    // what the front page and earlier checks said.
    std::size_t pages_left_unread = 0;
};

// A failed fetch: `status` says whether the site was out of reach or gave a
// problem to show; what() is the German message for the user.
class NewsServiceError : public std::runtime_error {
public:
    NewsServiceError(core::FetchStatus status, const std::string& message,
                     std::optional<std::chrono::seconds> retry_after = std::nullopt);

    core::FetchStatus status() const noexcept { return status_; }
    // How long the site asked to be left alone (an answer 429 or 503 with
    // Retry-After); nothing when it did not ask.
    std::optional<std::chrono::seconds> retry_after() const noexcept { return retry_after_; }

private:
    core::FetchStatus status_;
    std::optional<std::chrono::seconds> retry_after_;
};

// Article rule: resolved against `base`, query and fragment dropped, ending in
// "/". Comment rule: only resolved, query and fragment kept. Surrounding
// whitespace is ignored; an empty address stays empty. Without `base` the news
// site's address is used.
std::string normalize_article_url(std::string_view url, std::string_view base);
std::string normalize_article_url(std::string_view url);
std::string normalize_comment_url(std::string_view url, std::string_view base);
std::string normalize_comment_url(std::string_view url);

// Five texts of one type, so callers name them; an omitted one is empty.
struct CommentIdParts {
    std::string_view author = {};
    std::string_view article_title = {};
    std::string_view article_url = {};
    std::string_view comment_url = {};
    std::string_view raw_text = {};
};

// The comment's own address when it has one, otherwise a SHA-256 digest over
// author, article title, article address and text.
std::string build_comment_id(const CommentIdParts& parts);
// The identity fields of a comment as it stands.
CommentIdParts comment_id_parts(const RecentComment& comment);
// SHA-256 digest over the four texts; the date text is part of the identity.
std::string build_service_entry_id(std::string_view category, std::string_view title, std::string_view url,
                                   std::string_view published_text);

// Keys under which known entry times are matched: unlike identities they
// ignore inner whitespace differences.
using LookupKey = std::vector<std::string>;

std::string _lookup_text(std::string_view value);
LookupKey _known_article_key(std::string_view title);
LookupKey _known_service_key(std::string_view category, std::string_view title);
LookupKey _known_comment_key(std::string_view author, std::string_view article_title);

}  // namespace tevlo::news
