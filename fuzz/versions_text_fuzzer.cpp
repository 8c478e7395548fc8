// The versions text the maker publishes.

#include "fuzz_support.h"

#include "updates/version_catalog.h"

#include <algorithm>

using namespace tevlo::updates;

// The text is parsed straight from memory, with no scratch file and no time zone to set up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tevlo::fuzz::text_of(data, size);
    const std::vector<VersionEntry> entries = parse_versions_text(text);
    for (const VersionEntry& entry : entries) {
        tevlo::fuzz::require(!entry.sort_key().empty(), "entry without a valid version");
    }
    // With greater as the order, each key must be no smaller than the next, so equal versions may
    // stand side by side.
    tevlo::fuzz::require(std::ranges::is_sorted(entries, std::ranges::greater{}, &VersionEntry::sort_key),
                         "entries not newest first");
    const std::optional<VersionEntry> latest = latest_version_entry(entries);
    tevlo::fuzz::require(latest.has_value() == !entries.empty(), "latest entry missing");
    // Calling front() needs a nonempty list, which the check before guarantees whenever latest has
    // a value. Only the keys are compared, so either of two equal versions will do.
    tevlo::fuzz::require(!latest || latest->sort_key() == entries.front().sort_key(), "latest is not the newest");
    return 0;
}
