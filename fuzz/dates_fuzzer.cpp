// German date texts and ISO 8601 values. What the readers write back must
// read again as the same moment.

#include "fuzz_support.h"

#include "text/dates.h"

namespace {

using namespace tevlo::news;

// Most input holds no date; an empty iso says so and is accepted. When a date is found, both its
// display text and its normal form must lead back to it.
void check_german(std::string_view text) {
    const tevlo::text::DateTimePair found = tevlo::text::parse_publication_datetime(text);
    if (found.iso.empty()) {
        return;
    }
    // A value to the minute such as 2026-01-05T08:00 has 10 + 1 + 5 = 16 characters.
    tevlo::fuzz::require(found.iso.size() == 16, "German date not to the minute");
    tevlo::fuzz::require(tevlo::text::parse_publication_datetime(found.text).iso == found.iso, "display text reads differently");
    tevlo::fuzz::require(tevlo::text::read_local_datetime(found.iso).has_value(), "normal form unreadable");
}

// Feeds the same value to two readers, which must agree on whether it is a date at all.
void check_iso(std::string_view value) {
    const std::optional<std::chrono::local_seconds> moment = tevlo::text::read_local_datetime(value);
    const tevlo::text::DateTimePair found = tevlo::text::_parse_iso_datetime_value(value);
    tevlo::fuzz::require(moment.has_value() == !found.iso.empty(), "ISO readers disagree");
    if (!moment) {
        return;
    }
    // The optional from the second reading is compared with the one from the first, so a failed
    // reading counts as a difference too.
    tevlo::fuzz::require(tevlo::text::read_local_datetime(tevlo::text::format_iso_second(*moment)) == moment, "ISO value reads differently");
    tevlo::fuzz::require(tevlo::text::_has_explicit_datetime(found.iso, found.text), "display text without its time");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (tevlo::fuzz::use_test_time_zone(), true);
    (void)ready;
    const std::string_view text = tevlo::fuzz::text_of(data, size);
    check_german(text);
    check_iso(text);
    // The range must hold for any text, including one without a time of day.
    const auto [hour, minute] = tevlo::text::_parse_time_from_text(text);
    tevlo::fuzz::require(hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59, "time of day out of range");
    (void)tevlo::text::_has_explicit_datetime(text, text);
    return 0;
}
