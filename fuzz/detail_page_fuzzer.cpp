// An article's own page: the time it declares in meta elements and JSON-LD,
// and the time of one comment. The first line names the comment's anchor.
// The modification time takes the same path; the service pages target reads it.

#include "fuzz_support.h"

#include "news/front_page.h"
#include "news/page_dates.h"

namespace {

using namespace tevlo::news;

void check_time(const tevlo::text::DateTimePair& found) {
    tevlo::fuzz::require(found.iso.empty() || found.iso.size() == 16, "time not to the minute");
    tevlo::fuzz::require(found.iso.empty() == found.text.empty(), "time without its display text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (tevlo::fuzz::use_test_time_zone(), true);
    (void)ready;
    const auto [anchor, page] = tevlo::fuzz::split_first_line(tevlo::fuzz::text_of(data, size));
    const std::string comment_url = "https://news.tevlo.example/artikel/#" + std::string(anchor);
    tevlo::fuzz::read_page([&, page = page] {
        check_time(_extract_comment_datetime_from_html(page, comment_url));
        check_time(_extract_publication_datetime_from_html(page));
    });
    return 0;
}
