#include "platform/local_time.h"

#include "windows/windows_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <ctime>
#include <string>

namespace tevlo::platform {
namespace {

// The moment as Windows turns it into the local time of the system's zone.
SYSTEMTIME windows_local_time(std::time_t moment) {
    // FILETIME counts 100 ns from 1601; time_t seconds from 1970.
    const auto ticks = static_cast<std::uint64_t>(moment) * 10000000ULL + 116444736000000000ULL;
    const FILETIME utc_file{static_cast<DWORD>(ticks & 0xFFFFFFFFU), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    EXPECT_TRUE(FileTimeToSystemTime(&utc_file, &utc));
    EXPECT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    return local;
}

std::string text_of(const std::tm& parts) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::string text_of(const SYSTEMTIME& parts) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", parts.wYear, parts.wMonth, parts.wDay,
                  parts.wHour, parts.wMinute, parts.wSecond);
    return text;
}

void expect_windows_local_time() {
    // Now, a summer and a winter moment of 2026.
    for (const std::time_t moment : {std::time(nullptr), std::time_t{1782907200}, std::time_t{1767268800}}) {
        EXPECT_EQ(text_of(local_calendar(moment)), text_of(windows_local_time(moment))) << "at " << moment;
        EXPECT_EQ(local_moment(local_calendar(moment)), moment) << "back from " << moment;
    }
}

TEST(LocalTime, IsTheSystemsLocalTime) { expect_windows_local_time(); }

// Windows has no TZ variable; one left in the environment, say by a POSIX
// shell, must not move the program's clock away from the system's zone.
TEST(LocalTime, ATzVariableDoesNotMoveIt) {
    {
        const testing::ScopedEnv far_away("TZ", "XYZ+10");
        // The C runtime reads TZ when the program starts; this stands for that.
        _tzset();
        expect_windows_local_time();
    }
    _tzset();
}

}  // namespace
}  // namespace tevlo::platform
