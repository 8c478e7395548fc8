/*
 * Merges a fetch result into the stored lists and counts the new entries to announce. Articles and
 * comments share one template that pairs old and new by URL or comment id; service entries have
 * their own function, which tries the id first and then a key. Both index the stored entries, walk
 * the found ones to carry over read state and missing details, then append the stored ones not
 * found. The indexes point into `previous`, which must stay unchanged until the merge returns.
 */
#include "checks/result_merge.h"

#include "text/dates.h"
#include "text/text.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tevlo::checks {
namespace {

namespace chrono = std::chrono;

using news::Article;
using news::RecentComment;
using news::ServiceEntry;

constexpr std::string_view ANNOUNCED_PREFIX = "angekündigt: ";
constexpr chrono::days LATEST_NOTICE_BEFORE_MEETING{3};

std::string announcement_text(chrono::local_seconds moment) {
    return std::string(ANNOUNCED_PREFIX) + text::format_display_datetime(moment);
}

// Tells whether a publication text is a meeting's first notice, as `announcement_text` writes it.
// Case is folded, and the spelling with "ue" counts too.
bool carries_notice_time(std::string_view published_text) {
    const std::string folded = text::case_fold(published_text);
    return folded.starts_with("angekündigt:") || folded.starts_with("angekuendigt:");
}

// Articles and comments: found again by one identity, gone when it is
// missing from the result.
template <class Entry, class IdentityOf, class TakeOver>
std::vector<Entry> merge_by_identity(const std::vector<Entry>& previous, std::vector<Entry> found,
                                     IdentityOf identity_of, TakeOver take_over, bool counted, int& new_count,
                                     std::string_view archive_iso, Entry& (*archive)(Entry&, std::string_view)) {
    // Views and pointers into `previous`, so nothing is copied. When two stored entries share an
    // identity, the later one is found.
    std::unordered_map<std::string_view, const Entry*> previous_by_identity;
    for (const Entry& entry : previous) {
        if (const std::optional<std::string_view> identity = identity_of(entry)) {
            previous_by_identity[*identity] = &entry;
        }
    }
    // With nothing stored, found entries start as read and are not counted, so a first fetch does
    // not announce its whole list.
    const bool had_previous = !previous.empty();
    std::unordered_set<std::string_view> found_identities;
    for (Entry& entry : found) {
        // An entry found again leaves the archive, even if its stored twin was archived.
        entry.archived = false;
        entry.archived_iso.clear();
        const std::optional<std::string_view> identity = identity_of(entry);
        const auto match = identity ? previous_by_identity.find(*identity) : previous_by_identity.end();
        if (match != previous_by_identity.end()) {
            entry.read = match->second->read;
            take_over(entry, *match->second);
        } else {
            entry.read = !had_previous;
            // With `counted` false the new entry is still unread; it just does not add to the
            // announcement.
            if (had_previous && counted) {
                ++new_count;
            }
        }
        if (identity) {
            found_identities.insert(*identity);
        }
    }
    // Collected apart: appending to `found` could move the texts the
    // identities point into.
    std::vector<Entry> gone;
    // A stored entry without an identity can never be found again, so it goes to the archive here.
    for (const Entry& entry : previous) {
        const std::optional<std::string_view> identity = identity_of(entry);
        if (!identity || !found_identities.contains(*identity)) {
            archive(gone.emplace_back(entry), archive_iso);
        }
    }
    // Current entries keep the order of the result; the archived ones follow in their stored
    // order.
    found.insert(found.end(), std::make_move_iterator(gone.begin()), std::make_move_iterator(gone.end()));
    return found;
}

using ServiceKey = std::tuple<std::string, std::string, std::string>;

// The title is case-folded, so a change of capitals alone does not make a new entry; category and
// URL must match exactly.
ServiceKey service_key(const ServiceEntry& entry) {
    return {entry.category, text::case_fold(entry.title), entry.url};
}

std::vector<ServiceKey> service_keys(const std::vector<ServiceEntry>& entries) {
    std::vector<ServiceKey> keys;
    keys.reserve(entries.size());
    for (const ServiceEntry& entry : entries) {
        keys.push_back(service_key(entry));
    }
    return keys;
}

// Meetings are found again by their key alone; an ad only when its day
// agrees, since titles of ads repeat and a re-dated ad is a new one.
bool may_be_one_entry(const ServiceEntry& entry, std::string_view other_iso) {
    return !news::is_dated_ad(entry) || news::publication_days_agree(entry.published_iso, other_iso);
}

// One moment as ISO time and as display text, used for meetings that carry no notice of their own.
struct NoticeTime {
    std::string iso;
    std::string text;
};

// Works in two passes. The first matches each found entry with a stored one and records its id,
// key and time; the second uses those records to decide which stored entries are still present.
// `new_count` grows only for unmatched entries of followed topics, and only when something was
// stored before.
std::vector<ServiceEntry> merge_service_entries(const std::vector<ServiceEntry>& previous,
                                                news::NewsFetchResult& result,
                                                const core::TopicSet& active_topics,
                                                std::string_view archive_iso, const NoticeTime& first_notice,
                                                chrono::local_seconds now, int& new_count) {
    // Worked out once because both passes need them; position for position they belong to
    // `previous`.
    const std::vector<ServiceKey> previous_keys = service_keys(previous);
    std::unordered_map<std::string_view, const ServiceEntry*> previous_by_id;
    // In list order; of several that fit, the later is found.
    std::map<ServiceKey, std::vector<const ServiceEntry*>> previous_by_key;
    for (std::size_t index = 0; index < previous.size(); ++index) {
        if (!previous[index].entry_id.empty()) {
            previous_by_id[previous[index].entry_id] = &previous[index];
        }
        previous_by_key[previous_keys[index]].push_back(&previous[index]);
    }

    const bool had_previous = !previous.empty();
    // Only the entries are moved out of `result`; its checked categories are still read in the
    // second pass.
    std::vector<ServiceEntry> merged = std::move(result.service_entries);
    // A meeting-room notice is no meeting: never new, never kept.
    std::erase_if(merged, news::is_spurious_meeting_entry);
    // The publication times found under each key, for the day test of ads.
    std::map<ServiceKey, std::vector<std::string>> found_times_by_key;
    std::unordered_set<std::string> found_ids;
    for (ServiceEntry& entry : merged) {
        entry.archived = false;
        entry.archived_iso.clear();
        ServiceKey key = service_key(entry);
        const ServiceEntry* match = nullptr;
        // An id match is taken as it is, without the day test. The key is tried only when the id
        // is empty or unknown.
        if (!entry.entry_id.empty()) {
            if (const auto by_id = previous_by_id.find(entry.entry_id); by_id != previous_by_id.end()) {
                match = by_id->second;
            }
        }
        if (match == nullptr) {
            if (const auto by_key = previous_by_key.find(key); by_key != previous_by_key.end()) {
                const auto& candidates = by_key->second;
                const auto fits =
                    std::find_if(candidates.rbegin(), candidates.rend(), [&](const ServiceEntry* earlier) {
                        return may_be_one_entry(entry, earlier->published_iso);
                    });
                if (fits != candidates.rend()) {
                    match = *fits;
                }
            }
        }
        if (match != nullptr) {
            entry.read = match->read;
            // Only gaps are filled: a time or text delivered by the page has priority over the
            // stored one.
            if (entry.published_iso.empty()) {
                entry.published_iso = match->published_iso;
            }
            if (entry.published_text.empty()) {
                entry.published_text = match->published_text;
            }
        } else {
            entry.read = !had_previous;
            // The category must name a known topic that is also followed; otherwise the entry is
            // unread but uncounted.
            if (const auto topic = core::topic_named(entry.category); had_previous && topic && active_topics.contains(*topic)) {
                ++new_count;
            }
        }
        if (entry.category == "meetings") {
            // Must come after the stored time and text were taken over. A meeting first seen on 1
            // March gets that day's notice; on 5 March the page may give no text, the stored
            // notice fills it in, and the first date survives instead of becoming 5 March.
            _apply_meeting_notice_time(entry, first_notice.iso, first_notice.text, now);
        }
        if (!entry.entry_id.empty()) {
            found_ids.insert(entry.entry_id);
        }
        // Recorded last, so an entry without its own time is listed with the one taken over. `key`
        // is moved from and not used afterwards.
        found_times_by_key[std::move(key)].push_back(entry.published_iso);
    }

    for (std::size_t index = 0; index < previous.size(); ++index) {
        const ServiceEntry& entry = previous[index];
        // Notices stored by earlier checks are dropped here and do not reach the archive.
        if (news::is_spurious_meeting_entry(entry)) {
            continue;
        }
        const auto found_times = found_times_by_key.find(previous_keys[index]);
        // Present means found by id, or by key with a fitting day. An ad of 3 May does not count
        // as found when only one of 10 May has its key, so it is kept as a separate entry.
        const bool still_found =
            (!entry.entry_id.empty() && found_ids.contains(entry.entry_id)) ||
            (found_times != found_times_by_key.end() &&
             std::ranges::any_of(found_times->second,
                                 [&](const std::string& iso) { return may_be_one_entry(entry, iso); }));
        if (still_found) {
            continue;
        }
        ServiceEntry& kept = merged.emplace_back(entry);
        // An entry of a page that failed to load this time stays as it was.
        if (result.service_categories_checked.contains(entry.category)) {
            _archive_service_entry(kept, archive_iso);
        }
    }
    return merged;
}

template <class Entry>
Entry& archive_entry(Entry& entry, std::string_view archive_iso) {
    if (!entry.archived) {
        entry.archived = true;
        entry.archived_iso = archive_iso;
    }
    return entry;
}

}  // namespace

std::string _announcement_text_for_iso(std::string_view iso, chrono::local_seconds now) {
    return announcement_text(text::read_local_datetime(iso).value_or(now));
}

// Picks the notice time in three steps: the entry's own if its text is a notice, else the
// fallback; `now` if that time cannot be read; and finally an earlier time if the meeting is too
// close.
void _apply_meeting_notice_time(ServiceEntry& entry, std::string_view fallback_iso, std::string_view fallback_text,
                                chrono::local_seconds now) {
    const bool carries_notice = carries_notice_time(entry.published_text);
    std::string notice_iso(carries_notice && !entry.published_iso.empty() ? entry.published_iso : fallback_iso);
    std::string notice_text(carries_notice && !entry.published_text.empty() ? entry.published_text : fallback_text);
    std::optional<chrono::local_seconds> notice = text::read_local_datetime(notice_iso);
    if (!notice) {
        // Time and text are replaced together, so an unreadable time does not leave its old text
        // behind.
        notice = now;
        notice_iso = text::format_iso_minute(now);
        notice_text = _announcement_text_for_iso(notice_iso, now);
    }
    const std::optional<chrono::local_seconds> meeting =
        entry.event_iso.empty() ? std::nullopt : text::read_local_datetime(entry.event_iso);
    // For a meeting on 20 March at 18:00, a notice of 19 March becomes 17 March, 18:00, while one
    // of 10 March stays. Exactly three days is early enough. A meeting without a readable date
    // skips this.
    if (meeting && *meeting - *notice < LATEST_NOTICE_BEFORE_MEETING) {
        const chrono::local_seconds latest = *meeting - LATEST_NOTICE_BEFORE_MEETING;
        notice_iso = text::format_iso_minute(latest);
        // Derived from the new ISO time, so text and time agree to the minute.
        notice_text = _announcement_text_for_iso(notice_iso, now);
    }
    entry.published_iso = std::move(notice_iso);
    entry.published_text = std::move(notice_text);
}

Article& _archive_article(Article& article, std::string_view archive_iso) {
    return archive_entry(article, archive_iso);
}

RecentComment& _archive_comment(RecentComment& comment, std::string_view archive_iso) {
    return archive_entry(comment, archive_iso);
}

ServiceEntry& _archive_service_entry(ServiceEntry& entry, std::string_view archive_iso) {
    return archive_entry(entry, archive_iso);
}

// Runs the three merges with one `now`, so entries archived by the same check share one time.
// `result` is taken by value and emptied list by list.
MergedEntries merge_fetch_result(const news::EntryLists& previous, news::NewsFetchResult result,
                                 const core::TopicSet& active_topics, chrono::local_seconds now) {
    const std::string archive_iso = text::format_iso_second(now);
    NoticeTime first_notice{.iso = text::format_iso_minute(now), .text = {}};
    first_notice.text = _announcement_text_for_iso(first_notice.iso, now);

    MergedEntries merged;
    merged.lists.articles = merge_by_identity(
        previous.articles, std::move(result.articles),
        [](const Article& article) { return std::optional<std::string_view>(article.url); },
        [](Article&, const Article&) {}, active_topics.contains(core::Topic::news), merged.counts.articles, archive_iso,
        &_archive_article);
    merged.lists.comments = merge_by_identity(
        previous.comments, std::move(result.comments),
        [](const RecentComment& comment) {
            // A comment without an id has no identity: it is treated as new whenever it is found,
            // and its stored copy is archived.
            return comment.comment_id.empty() ? std::nullopt
                                              : std::optional<std::string_view>(comment.comment_id);
        },
        [](RecentComment& comment, const RecentComment& earlier) {
            // A missing time is taken from the stored comment, so a known date is not lost.
            if (comment.published_iso.empty()) {
                comment.published_iso = earlier.published_iso;
            }
        },
        active_topics.contains(core::Topic::comments), merged.counts.comments, archive_iso, &_archive_comment);
    merged.lists.service_entries = merge_service_entries(previous.service_entries, result, active_topics,
                                                         archive_iso, first_notice, now,
                                                         merged.counts.service_entries);
    return merged;
}

}  // namespace tevlo::checks
