/*
 * Chooses the announcement sentence from the entry counts and formats the reminder pause for the
 * log.
 */
#include "notify/announcements.h"

#include "core/app_metadata.h"

#include <charconv>
#include <iterator>

namespace tevlo::notify {

std::string announcement_text(int article_count, int comment_count, int service_count) {
    if (service_count > 0) {
        return std::string(core::SOUND_ALL_ENTRIES_ANNOUNCEMENT_TEXT);
    }
    if (article_count > 0 && comment_count > 0) {
        return std::string(core::SOUND_COMBINED_ANNOUNCEMENT_TEXT);
    }
    if (comment_count > 0) {
        return std::string(core::SOUND_COMMENT_ANNOUNCEMENT_TEXT);
    }
    // Also the answer when all counts are zero.
    return std::string(core::SOUND_ANNOUNCEMENT_TEXT);
}

std::string format_reminder_pause(double seconds) {
    // to_chars rounds the exact binary value, ties to even, on every platform.
    char text[32];
    // The exact tie 0.25 gives "0.2" and 0.75 gives "0.8". to_chars writes no terminating null, so
    // result.ptr marks the end.
    const auto result = std::to_chars(std::begin(text), std::end(text), seconds, std::chars_format::fixed, 1);
    return {std::begin(text), result.ptr};
}

}  // namespace tevlo::notify
