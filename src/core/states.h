#pragma once

// The tray's states and the outcomes of a check, each with the one text that
// stands for it in the log and in stored values.

#include <optional>
#include <set>
#include <string_view>

namespace tevlo::core {

enum class TrayState { active, new_entries, inactive, offline, warning };

// "active", "new", "inactive", "offline", "warning".
std::string_view to_string(TrayState state);

// How the last check or planning step ended: well, without a connection, or
// with a problem the user should see.
enum class FetchStatus { active, offline, warning };

// "active", "offline", "warning".
std::string_view to_string(FetchStatus status);

// The topics of the timeline, each with a tile the user can switch off.
enum class Topic { news, jobs, homes, meetings, comments };
using TopicSet = std::set<Topic>;

// "news", "jobs", "homes", "meetings", "comments": the stored names, which
// are also the categories of service entries.
std::string_view to_string(Topic topic);
std::optional<Topic> topic_named(std::string_view name);

}  // namespace tevlo::core
