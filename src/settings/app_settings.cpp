/*
 * Turns stored text and numbers into settings within the program's limits, and the topic set back
 * into its stored text. Bad input ends in a usable value or nullopt, so callers need no error path
 * of their own. Reading and writing topics both rest on core::TIMELINE_TOPICS, which supplies the
 * full set and the stored order.
 */
#include "settings/app_settings.h"

#include "checks/schedule_profiles.h"
#include "core/json_text.h"
#include "text/text.h"

#include <algorithm>
#include <charconv>

namespace tevlo::settings {

std::optional<long long> parse_whole_number(std::string_view text) {
    const std::string trimmed = text::trim(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    long long number = 0;
    // from_chars skips no blanks and takes no "+", hence the trimming before it. It stops quietly
    // at the first odd character, so "12a" gives 12 and only the comparison with the end rejects
    // it.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

int sanitize_requests_per_day(std::optional<long long> value) { return checks::sanitize_request_count(value); }

int sanitize_timeline_entry_count(long long value) {
    const long long limited = std::clamp(value, 1LL, static_cast<long long>(core::MAX_TIMELINE_ENTRY_COUNT));
    for (int option : core::TIMELINE_ENTRY_COUNT_OPTIONS) {
        // The first option in list order that is not below the limited value wins.
        if (option >= limited) {
            return option;
        }
    }
    return core::MAX_TIMELINE_ENTRY_COUNT;
}

core::TopicSet sanitize_active_timeline_topics(const std::optional<std::string>& stored) {
    const core::TopicSet all(core::TIMELINE_TOPICS.begin(), core::TIMELINE_TOPICS.end());
    if (!stored) {
        return all;
    }
    const auto parsed = core::parse_json_bounded(*stored);
    if (!parsed || !parsed->is_array()) {
        return all;
    }
    core::TopicSet topics;
    for (const auto& item : *parsed) {
        // An item that is no string is looked up by its JSON text, so a stray 5 is tried as "5".
        if (const auto topic = core::topic_named(item.is_string() ? item.get<std::string>() : item.dump())) {
            topics.insert(*topic);
        }
    }
    return topics;
}

std::string active_topics_json(const core::TopicSet& topics) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const core::Topic topic : core::TIMELINE_TOPICS) {
        if (topics.contains(topic)) {
            list.push_back(to_string(topic));
        }
    }
    return core::dump_compact(list);
}

}  // namespace tevlo::settings
