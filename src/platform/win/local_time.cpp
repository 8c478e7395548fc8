/*
 * Converts between time_t and local calendar fields by way of FILETIME and SYSTEMTIME, with the
 * system's time zone rules. Each direction falls back to the C runtime when a Windows call fails.
 */
#include "platform/local_time.h"

#include <windows.h>

namespace tevlo::platform {

namespace {

// 100-nanosecond steps between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG UNIX_EPOCH_IN_FILE_TIME = 116444736000000000ULL;
constexpr ULONGLONG FILE_TIME_STEPS_PER_SECOND = 10000000ULL;

}  // namespace

// Windows's own time zone, with the daylight-saving rule of that date. The C
// runtime's localtime_s would follow a POSIX TZ variable, which Windows ignores.
std::tm local_calendar(std::time_t moment) {
    ULARGE_INTEGER steps{};
    // Moment 1 becomes 116444736010000000 steps. A moment before 1970 wraps in the unsigned
    // product, and the addition wraps it back to the right value.
    steps.QuadPart = static_cast<ULONGLONG>(moment) * FILE_TIME_STEPS_PER_SECOND + UNIX_EPOCH_IN_FILE_TIME;
    const FILETIME utc_file{steps.LowPart, steps.HighPart};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    std::tm parts{};
    if (!FileTimeToSystemTime(&utc_file, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        localtime_s(&parts, &moment);
        return parts;
    }
    // std::tm counts years from 1900 and months from 0, SYSTEMTIME uses the plain year and months
    // from 1: January 2024 becomes 124 and 0.
    parts.tm_year = local.wYear - 1900;
    parts.tm_mon = local.wMonth - 1;
    parts.tm_mday = local.wDay;
    parts.tm_hour = local.wHour;
    parts.tm_min = local.wMinute;
    parts.tm_sec = local.wSecond;
    parts.tm_wday = local.wDayOfWeek;
    return parts;
}

std::time_t local_moment(const std::tm& fields) {
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(fields.tm_year + 1900);
    local.wMonth = static_cast<WORD>(fields.tm_mon + 1);
    local.wDay = static_cast<WORD>(fields.tm_mday);
    local.wHour = static_cast<WORD>(fields.tm_hour);
    local.wMinute = static_cast<WORD>(fields.tm_min);
    local.wSecond = static_cast<WORD>(fields.tm_sec);
    SYSTEMTIME utc{};
    FILETIME utc_file{};
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &utc_file)) {
        // mktime rewrites its argument, hence the copy; -1 lets it work out itself whether
        // daylight saving applies.
        std::tm parts = fields;
        parts.tm_isdst = -1;
        return std::mktime(&parts);
    }
    ULARGE_INTEGER steps{};
    steps.LowPart = utc_file.dwLowDateTime;
    steps.HighPart = utc_file.dwHighDateTime;
    // Shifts the start from 1601 to 1970, then drops fractions of a second.
    return static_cast<std::time_t>((steps.QuadPart - UNIX_EPOCH_IN_FILE_TIME) / FILE_TIME_STEPS_PER_SECOND);
}

}  // namespace tevlo::platform
