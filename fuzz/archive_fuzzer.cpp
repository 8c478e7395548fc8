// The archive file as the start restores it, and the file saved from that.

#include "fuzz_support.h"

#include "core/app_metadata.h"
#include "core/json_text.h"
#include "persistence/archive.h"

#include <algorithm>

namespace {

using namespace tevlo::news;
using namespace tevlo::persistence;

// An empty list passes, so a file that yields no entries is a valid outcome.
bool all_archived(const EntryLists& lists) {
    const auto archived = [](const auto& entry) { return entry.archived; };
    return std::ranges::all_of(lists.articles, archived) && std::ranges::all_of(lists.comments, archived) &&
           std::ranges::all_of(lists.service_entries, archived);
}

// Starts from empty lists, so the result depends on the file alone. The original input and the
// saved copy both go through here, which makes the two results comparable.
EntryLists restored_from(const std::filesystem::path& file) {
    EntryLists lists;
    restore_archive_entries(lists, _load_archive_entries_from_file(file));
    return lists;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The comma expression sets the time zone once, on the first input and before any date is
    // read.
    static const bool ready = (tevlo::fuzz::use_test_time_zone(), true);
    (void)ready;
    static const tevlo::fuzz::ScratchFolder folder;
    static const std::filesystem::path file = folder.path() / tevlo::core::ARCHIVE_FILENAME;
    tevlo::fuzz::put_file(file, tevlo::fuzz::text_of(data, size));
    EntryLists lists = restored_from(file);
    tevlo::fuzz::require(all_archived(lists), "restored entry not archived");
    // The cap is applied before saving, so the comparison at the end is between lists already
    // within it. A larger archive would otherwise lose entries only on the second pass.
    _enforce_archive_limit(lists);
    tevlo::fuzz::require(archived_entry_count(lists) <= static_cast<std::size_t>(tevlo::core::MAX_STORED_TIMELINE_ENTRY_COUNT),
                         "archive over its cap");
    // The next start must find what this one saved.
    tevlo::fuzz::put_file(file, tevlo::core::dump_indented(archive_payload(lists, "2026-01-01T00:00:00")));
    // Compares the complete lists, so a field that is lost or changed in saving shows up even when
    // the number of entries is right.
    tevlo::fuzz::require(restored_from(file) == lists, "saved archive reads differently");
    return 0;
}
