#include "settings/app_settings.h"

#include "checks/schedule_profiles.h"
#include "core/json_text.h"
#include "news/text.h"

#include <algorithm>

namespace tevlo::app {

int sanitize_requests_per_day(std::optional<long long> value) { return checks::sanitize_request_count(value); }

int sanitize_timeline_entry_count(long long value) {
    const long long limited = std::clamp(value, 1LL, static_cast<long long>(MAX_TIMELINE_ENTRY_COUNT));
    for (int option : TIMELINE_ENTRY_COUNT_OPTIONS) {
        if (option >= limited) {
            return option;
        }
    }
    return MAX_TIMELINE_ENTRY_COUNT;
}

std::set<std::string> sanitize_active_timeline_topics(const std::optional<std::string>& stored) {
    const std::set<std::string> all(TIMELINE_TOPIC_KINDS.begin(), TIMELINE_TOPIC_KINDS.end());
    if (!stored) {
        return all;
    }
    const auto parsed = parse_json_bounded(*stored);
    if (!parsed || !parsed->is_array()) {
        return all;
    }
    std::set<std::string> topics;
    for (const auto& item : *parsed) {
        const std::string name = item.is_string() ? item.get<std::string>() : item.dump();
        if (all.contains(name)) {
            topics.insert(name);
        }
    }
    return topics;
}

std::string active_topics_json(const std::set<std::string>& topics) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::string_view kind : TIMELINE_TOPIC_KINDS) {
        if (topics.contains(std::string(kind))) {
            list.push_back(kind);
        }
    }
    return dump_compact(list);
}

}  // namespace tevlo::app
