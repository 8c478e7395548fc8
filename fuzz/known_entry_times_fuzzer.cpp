// The known entry times file: its items sanitised into the lookup map and
// merged with another copy, as the start and every check do.

#include "fuzz_support.h"

#include "core/json_text.h"
#include "news/known_entry_times.h"

#include <algorithm>

namespace {

using namespace tevlo::news;
using nlohmann::ordered_json;

const LookupKey& key_of(const KnownTimes::value_type& item) {
    return item.first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (tevlo::fuzz::use_test_time_zone(), true);
    (void)ready;
    const std::optional<ordered_json> payload = tevlo::core::parse_json_bounded(tevlo::fuzz::text_of(data, size));
    if (!payload) {
        return 0;
    }
    const KnownTimes known = parse_known_entry_times_payload(*payload);
    for (const auto& [key, time] : known) {
        tevlo::fuzz::require(!key.empty() && !time.iso.empty() && !time.text.empty(), "unusable known time kept");
    }
    const MergedKnownEntryTimes merged =
        merge_known_entry_time_payloads(*payload, empty_known_entry_time_payload(), "2026-01-01T00:00", "1");
    tevlo::fuzz::require(merged.added == 0, "the empty file added entries");
    // What is written back must know the same entries. Their times may
    // differ: the map keeps the last of equal items, the merge the first.
    const std::optional<ordered_json> reread =
        tevlo::core::parse_json_bounded(tevlo::core::dump_indented(merged.payload));
    tevlo::fuzz::require(reread.has_value(), "written file unreadable");
    const KnownTimes known_again = parse_known_entry_times_payload(*reread);
    tevlo::fuzz::require(std::ranges::equal(known_again, known, {}, key_of, key_of), "written file knows other entries");
    return 0;
}
