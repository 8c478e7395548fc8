#pragma once

#include "platform/registry_hive.h"

#include <string>
#include <utility>
#include <vector>

namespace tevlo::testing {

// Every value the settings store writes, in the order it writes them.
inline const std::vector<std::string> STORED_VALUE_NAMES = {
    "IsActive", "AutostartEnabled", "SoundEnabled", "RequestsPerDay", "TimelineEntryCount",
    "ActiveTimelineTopicsJson", "ArticlesJson", "CommentsJson", "ServiceEntriesJson",
    "LastCheckIso", "InstallStatSent", "NewsEtag", "NewsLastModified", "LastUpdateCheckIso",
    "LastUpdateNoticeVersion", "SetupWizardCompleted"};

// Stored values and the numbers the settings store makes of them; the same
// for the file hive on Linux and the real registry on Windows.
struct StoredNumbersCase {
    std::vector<std::pair<std::string, platform::RegValue>> values;
    int requests;
    int timeline;
};

inline std::vector<StoredNumbersCase> stored_number_cases() {
    using platform::RegValue;
    return {
        {{{"RequestsPerDay", RegValue::dword(12)}, {"TimelineEntryCount", RegValue::dword(25)}}, 10, 30},
        {{{"RequestsPerDay", RegValue::dword(13)}, {"TimelineEntryCount", RegValue::dword(0)}}, 15, 6},
        {{{"RequestsPerDay", RegValue::dword(0)}}, 5, 30},
        {{{"RequestsPerDay", RegValue::dword(1000)}}, 90, 30},
        {{{"IntervalMinutes", RegValue::dword(60)}}, 25, 30},
        {{{"IntervalMinutes", RegValue::dword(180)}}, 10, 30},
        {{{"IntervalMinutes", RegValue::dword(15)}}, 90, 30},
        {{{"RequestsPerDay", RegValue::dword(40)}, {"IntervalMinutes", RegValue::dword(15)}}, 40, 30},
        // Values of the wrong type: whole numbers in text count, anything else is the default.
        {{{"RequestsPerDay", RegValue::text(" 35 ")}, {"TimelineEntryCount", RegValue::text("50")}}, 35, 50},
        {{{"RequestsPerDay", RegValue::text("viele")}, {"TimelineEntryCount", RegValue::text("x")}}, 10, 30},
        {{{"RequestsPerDay", RegValue::binary({1, 2})}, {"IntervalMinutes", RegValue::text("180")}}, 10, 30},
    };
}

}  // namespace tevlo::testing
