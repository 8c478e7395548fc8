#pragma once

#include "platform/registry_hive.h"
#include "settings/app_settings.h"

#include <string>
#include <utility>
#include <vector>

namespace tevlo::testing {

// A record far from the defaults in every value, for a save and a load.
inline settings::AppSettings sample_settings() {
    settings::AppSettings settings;
    settings.is_active = false;
    settings.sound_enabled = false;
    settings.requests_per_day = 45;
    settings.timeline_entry_count = 100;
    settings.active_timeline_topics = {core::Topic::comments};
    settings.last_check_iso = "2026-12-15T10:00:00";
    settings.install_stat_sent = true;
    settings.news_etag = "\"abc\"";
    settings.news_last_modified = "Tue, 15 Dec 2026 09:00:00 GMT";
    settings.last_update_check_iso = "2026-12-01T08:00:00";
    settings.last_update_notice_version = "2026.07.01.1";
    settings.setup_wizard_completed = true;
    news::Article article;
    article.title = "Straßenfest in Föhr 😀";
    article.url = "https://news.tevlo.example/strassenfest/";
    article.read = false;
    settings.entries.articles = {article};
    return settings;
}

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
