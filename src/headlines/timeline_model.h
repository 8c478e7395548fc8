#pragma once

// The timeline of the headlines window: the three entry lists as one ordered
// list of uniform entries, the counts and texts built from them, and the
// operations that change read state and topic selection. Nothing is cached:
// every call works on the lists as they stand.

#include "news/records.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tevlo::headlines {

// The stored record a timeline entry was built from; pointers into the lists,
// so marking an entry read changes the stored record. Valid until the lists
// are resized. monostate (or a null pointer) stands for "no entry record".
using EntrySource = std::variant<std::monostate, news::Article*, news::RecentComment*, news::ServiceEntry*>;

struct TimelineEntry {
    std::string kind;
    std::string label;
    std::string title;
    // Always the shortened preview, never the full summary.
    std::string summary;
    std::string url;
    bool read = false;
    bool archived = false;
    std::string published_iso;
    std::string published_text;
    EntrySource source;
};

using core::TopicSet;

// What opening an entry needs from the desktop. copy_to_clipboard may throw
// std::exception on failure.
struct TimelineActions {
    virtual ~TimelineActions() = default;
    virtual void open_url(const std::string& url) = 0;
    virtual void copy_to_clipboard(const std::string& text) = 0;
};

// Building the timeline. Entries of active topics only, spurious meeting
// entries never; current before archived, unread before read, newest first.
std::vector<TimelineEntry> _all_timeline_entries(news::EntryLists& lists, const TopicSet& active_topics,
                                                 bool include_archived = true);
std::string _timeline_preview_text(std::string_view text, std::size_t max_words = 40, std::size_t max_chars = 200);
// The earliest possible time for an empty or unreadable value.
std::chrono::local_seconds _entry_sort_datetime(std::string_view published_iso);
std::string _entry_timestamp_text(std::string_view published_iso, std::string_view fallback = {});

// Topics.
bool _timeline_topic_active(const TopicSet& active_topics, core::Topic topic);
bool _all_timeline_topics_active(const TopicSet& active_topics);
// Both return whether the set changed; the caller then requests scrolling to
// the top and refreshes. A name that is no topic changes nothing.
bool _toggle_timeline_topic(TopicSet& active_topics, std::string_view topic_name);
bool activate_all_timeline_topics(TopicSet& active_topics);

// Counts over current and archived records; inactive topics count 0.
int _article_unread_count(const news::EntryLists& lists, const TopicSet& active_topics);
int _article_read_count(const news::EntryLists& lists, const TopicSet& active_topics);
int _comment_unread_count(const news::EntryLists& lists, const TopicSet& active_topics);
int _comment_read_count(const news::EntryLists& lists, const TopicSet& active_topics);
int _service_unread_count(const news::EntryLists& lists, const TopicSet& active_topics);
int _service_read_count(const news::EntryLists& lists, const TopicSet& active_topics);
int _service_unread_count_for_category(const news::EntryLists& lists, const TopicSet& active_topics,
                                       std::string_view category);
int _service_read_count_for_category(const news::EntryLists& lists, const TopicSet& active_topics,
                                     std::string_view category);
int _unread_item_count(const news::EntryLists& lists, const TopicSet& active_topics);
int _read_item_count(const news::EntryLists& lists, const TopicSet& active_topics);

// Texts.
std::string _timeline_topic_status_text(const TopicSet& active_topics);
std::string _unread_status_text(int article_count, int comment_count, int service_count);

struct HeadlinesTitles {
    std::string window_title;
    std::string list_title;
    std::string list_meta;
};
struct DisplayCounts {
    int displayed_count = 0;
    int total_count = 0;
};
HeadlinesTitles _update_headlines_count_titles(const TopicSet& active_topics, bool archive_shown,
                                               std::optional<DisplayCounts> counts = std::nullopt);

// What the headlines window shows for the current switches and search field.
struct HeadlinesView {
    std::vector<TimelineEntry> shown;
    int hit_count = 0;
    int all_count = 0;
    HeadlinesTitles titles;
};
// `search_text` as typed; `max_entries` is the effective entry count.
HeadlinesView headlines_view(news::EntryLists& lists, const TopicSet& active_topics, bool archive_shown,
                             std::string_view search_text, int max_entries);

// Search.
std::string _timeline_entry_search_text(const TimelineEntry& entry);
// `query` is split at whitespace; every term must occur in the search text.
bool _entry_matches_headlines_search(const TimelineEntry& entry, std::string_view query);

// Links of a card.
std::string _timeline_link_label(const EntrySource& source);
std::string _timeline_entry_url(const EntrySource& source);
std::string _timeline_link_hover_text(const EntrySource& source);
std::string _service_entry_search_text(const news::ServiceEntry& entry);
std::string _service_entry_target_url(const news::ServiceEntry& entry);

// Opening an entry. Only http and https addresses reach the browser. Each
// returns whether the record became read, so the caller refreshes and saves.
bool _open_timeline_entry(const EntrySource& source, TimelineActions& actions);
bool _open_article(news::Article& article, TimelineActions& actions);
bool _open_comment(news::RecentComment& comment, TimelineActions& actions);
bool _open_service_entry(news::ServiceEntry& entry, TimelineActions& actions);
void _copy_service_entry_search_text(const news::ServiceEntry& entry, TimelineActions& actions);

// Marking everything, all three lists and every topic.
struct MarkAllResult {
    // Refresh and save.
    bool changed = false;
    // After the refresh: log the reactivation, announce the unread entries and
    // restart the sound reminder with reset.
    bool reactivate_reminders = false;
};
bool _set_all_comments_read_state(news::EntryLists& lists, bool read);
bool _set_all_service_entries_read_state(news::EntryLists& lists, bool read);
MarkAllResult _set_all_items_read_state(news::EntryLists& lists, bool read, bool sound_enabled);
MarkAllResult mark_all_articles_read(news::EntryLists& lists);
MarkAllResult mark_all_articles_unread(news::EntryLists& lists, bool sound_enabled);

}  // namespace tevlo::headlines
