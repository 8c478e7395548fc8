#pragma once

// Merging one fetch result into the stored entry lists: what is new (unread),
// what keeps its read state and what goes to the archive.

#include "core/states.h"
#include "news/records.h"

#include <chrono>
#include <set>
#include <string>
#include <string_view>

namespace tevlo::checks {

// New entries of topics the user follows; they decide the announcement.
struct NewEntryCounts {
    int articles = 0;
    int comments = 0;
    int service_entries = 0;

    bool operator==(const NewEntryCounts&) const = default;
};

struct MergedEntries {
    news::EntryLists lists;
    NewEntryCounts counts;
};

// `previous`: the three stored lists, current and archived entries together.
// `now`: the check's local time; it dates archived entries and first notices.
MergedEntries merge_fetch_result(const news::EntryLists& previous, news::NewsFetchResult result,
                                 const core::TopicSet& active_topics, std::chrono::local_seconds now);

// Dates a meeting by its first notice, never later than three days before the
// meeting. A notice the entry already carries is kept.
void _apply_meeting_notice_time(news::ServiceEntry& entry, std::string_view fallback_iso,
                                std::string_view fallback_text, std::chrono::local_seconds now);

// "angekündigt: DD.MM.YYYY HH:MM Uhr"; a text that is no ISO date and time
// stands for `now`.
std::string _announcement_text_for_iso(std::string_view iso, std::chrono::local_seconds now);

// Marks a current entry archived at `archive_iso`; an archived one keeps its
// earlier time.
news::Article& _archive_article(news::Article& article, std::string_view archive_iso);
news::RecentComment& _archive_comment(news::RecentComment& comment, std::string_view archive_iso);
news::ServiceEntry& _archive_service_entry(news::ServiceEntry& entry, std::string_view archive_iso);

}  // namespace tevlo::checks
