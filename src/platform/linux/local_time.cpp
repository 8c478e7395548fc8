/*
 * Converts moments to local calendar fields and back.
 */
#include "platform/local_time.h"

namespace tevlo::platform {

std::tm local_calendar(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    return parts;
}

std::time_t local_moment(const std::tm& fields) {
    std::tm parts = fields;
    // A negative value makes mktime work out daylight saving itself.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

}  // namespace tevlo::platform
