#pragma once

#include "core/app_metadata.h"
#include "news/records.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::settings {

// Everything the program keeps between runs, and the entry lists it knows.
// Archived entries live here while the program runs but are stored in the
// archive file, never in the registry.
struct AppSettings {
    bool is_active = true;
    bool autostart_enabled = true;
    bool sound_enabled = core::DEFAULT_SOUND_ENABLED;
    int requests_per_day = core::DEFAULT_REQUESTS_PER_DAY;
    int timeline_entry_count = core::DEFAULT_TIMELINE_ENTRY_COUNT;
    core::TopicSet active_timeline_topics{core::DEFAULT_ACTIVE_TIMELINE_TOPICS.begin(), core::DEFAULT_ACTIVE_TIMELINE_TOPICS.end()};
    news::EntryLists entries;
    std::string last_check_iso;
    bool install_stat_sent = false;
    std::string news_etag;
    std::string news_last_modified;
    std::string last_update_check_iso;
    std::string last_update_notice_version;
    bool setup_wizard_completed = false;

    bool operator==(const AppSettings&) const = default;
};

// The registry value name of each stored setting.
namespace SETTINGS_VALUE_NAMES {
inline constexpr std::string_view is_active = "IsActive";
inline constexpr std::string_view autostart_enabled = "AutostartEnabled";
inline constexpr std::string_view sound_enabled = "SoundEnabled";
inline constexpr std::string_view requests_per_day = "RequestsPerDay";
inline constexpr std::string_view timeline_entry_count = "TimelineEntryCount";
inline constexpr std::string_view active_timeline_topics = "ActiveTimelineTopicsJson";
inline constexpr std::string_view articles = "ArticlesJson";
inline constexpr std::string_view comments = "CommentsJson";
inline constexpr std::string_view service_entries = "ServiceEntriesJson";
inline constexpr std::string_view last_check_iso = "LastCheckIso";
inline constexpr std::string_view install_stat_sent = "InstallStatSent";
inline constexpr std::string_view news_etag = "NewsEtag";
inline constexpr std::string_view news_last_modified = "NewsLastModified";
inline constexpr std::string_view last_update_check_iso = "LastUpdateCheckIso";
inline constexpr std::string_view last_update_notice_version = "LastUpdateNoticeVersion";
inline constexpr std::string_view setup_wizard_completed = "SetupWizardCompleted";
}  // namespace SETTINGS_VALUE_NAMES

// A whole number in a text: blanks around it and a leading "+" allowed,
// nothing else; nullopt for anything else or one too large.
std::optional<long long> parse_whole_number(std::string_view text);

// Correction rules for stored values.
int sanitize_requests_per_day(std::optional<long long> value);
int sanitize_timeline_entry_count(long long value);
// nullopt: nothing stored. Damaged text or no array gives every topic; unknown
// names are dropped; an empty array hides every topic.
core::TopicSet sanitize_active_timeline_topics(const std::optional<std::string>& stored);
// The active topics that are topic names, in topic order, as stored.
std::string active_topics_json(const core::TopicSet& topics);

}  // namespace tevlo::settings
