// The service pages: dated blocks (jobs, homes) and council meetings.

#include "fuzz_support.h"

#include "news/service_pages.h"

namespace {

using namespace tevlo::news;

// Holds for both kinds of page; an empty list passes, as a page may have no entries.
void check_entries(const std::vector<ServiceEntry>& entries) {
    for (const ServiceEntry& entry : entries) {
        tevlo::fuzz::require(!entry.title.empty() && !entry.entry_id.empty(), "entry without title or identity");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (tevlo::fuzz::use_test_time_zone(), true);
    (void)ready;
    const std::string_view page = tevlo::fuzz::text_of(data, size);
    // Each parser runs in its own read_page call, so a page that the first refuses as too large
    // still reaches the second.
    tevlo::fuzz::read_page([&] {
        check_entries(
            _parse_dated_service_entries(page, "jobs", "Job", "https://news.tevlo.example/jobs-2/", std::nullopt));
    });
    tevlo::fuzz::read_page([&] {
        const auto meetings =
            _parse_announcement_entries(page, "https://news.tevlo.example/bekanntmachungen/", std::nullopt);
        check_entries(meetings);
        // Meetings have to carry the time of the event in addition; the job entries above are not
        // held to that.
        for (const ServiceEntry& meeting : meetings) {
            tevlo::fuzz::require(!meeting.event_iso.empty(), "meeting without its time");
        }
    });
    return 0;
}
