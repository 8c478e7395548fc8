/*
 * Gives each state, fetch outcome and topic its fixed text and finds a topic again by that text.
 */
#include "core/states.h"

namespace tevlo::core {

std::string_view to_string(TrayState state) {
    switch (state) {
    case TrayState::active: return "active";
    case TrayState::new_entries: return "new";
    case TrayState::inactive: return "inactive";
    case TrayState::offline: return "offline";
    case TrayState::warning: return "warning";
    }
    // Reached only for a value outside the enumerators, such as a cast integer.
    return "active";
}

std::string_view to_string(FetchStatus status) {
    switch (status) {
    case FetchStatus::active: return "active";
    case FetchStatus::offline: return "offline";
    case FetchStatus::warning: return "warning";
    }
    return "active";
}

std::string_view to_string(Topic topic) {
    switch (topic) {
    case Topic::news: return "news";
    case Topic::jobs: return "jobs";
    case Topic::homes: return "homes";
    case Topic::meetings: return "meetings";
    case Topic::comments: return "comments";
    }
    return "news";
}

std::optional<Topic> topic_named(std::string_view name) {
    // Comparing through to_string keeps both directions in step, but a new topic must also join
    // this list to be found. The match is exact: "News" yields nullopt.
    for (const Topic topic : {Topic::news, Topic::jobs, Topic::homes, Topic::meetings, Topic::comments}) {
        if (to_string(topic) == name) {
            return topic;
        }
    }
    return std::nullopt;
}

}  // namespace tevlo::core
