#pragma once

// Every name, address, limit, timing, colour and fixed text of the program.
// Other modules take these values from here and repeat none of them.

#include "core/states.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tevlo::platform {
struct EntryNames;
}

namespace tevlo::core {

// Identity
inline constexpr std::string_view APP_NAME = "Tevlo News Watcher";
inline constexpr std::string_view APP_VERSION = "2026.06.05.2";
inline constexpr std::array<int, 4> APP_VERSION_TUPLE = {2026, 6, 5, 2};
inline constexpr std::string_view APP_SLUG = "tevlo-news-watcher";
inline constexpr std::string_view APP_AUTHOR = "Tevlo Software";
inline constexpr std::string_view LOGGER_NAME = "tevlo_news_watcher";

// Web addresses, formed from the two base addresses of the build. The program
// lets TEVLO_NEWS_BASE_URL and TEVLO_MAKER_BASE_URL replace them at run time.
struct SiteAddresses {
    std::string NEWS_WEBSITE;
    std::string JOBS_WEBSITE;
    std::string HOUSING_WEBSITE;
    std::string ANNOUNCEMENTS_WEBSITE;
    std::string APP_WEBSITE;
    std::string INSTALL_STAT_BASE_URL;
    std::string WEBSITE_VERSIONS_URL;
    std::string WEBSITE_VERSIONS_PAGE_URL;
    std::string KNOWN_ENTRY_TIMES_URL;
};

// The addresses for the given base addresses; a missing final "/" is added.
SiteAddresses make_site_addresses(std::string news_base_url, std::string maker_base_url);
// The addresses of this run: the build's base addresses or their overrides,
// read once from the environment.
const SiteAddresses& site();
std::string_view SUPPORT_EMAIL();

// For demos and tests: a check every so many seconds instead of the day's
// plan. Read from the environment only, never from the settings.
inline constexpr const char* CHECK_INTERVAL_VARIABLE = "TEVLO_CHECK_INTERVAL_SECONDS";
inline constexpr std::chrono::seconds MIN_CHECK_INTERVAL{5};
inline constexpr std::chrono::seconds MAX_CHECK_INTERVAL{24 * 60 * 60};
// The interval a value of that variable asks for: whole seconds within the
// two bounds; nullopt for anything else.
std::optional<std::chrono::seconds> parse_check_interval(std::string_view text);

// File and folder names
inline constexpr std::string_view ARCHIVE_FILENAME = "archivierte-eintraege.json";
inline constexpr std::string_view KNOWN_ENTRY_TIMES_FILENAME = "entry-times.json";
inline constexpr std::string_view VERSIONS_FILENAME = "versions.txt";
inline constexpr std::string_view VERSIONS_PAGE_FILENAME = "versions.html";
inline constexpr std::string_view REQUEST_SCHEDULE_DIRNAME = "schedules";
inline constexpr std::string_view REPORT_DIRNAME = "fehlerberichte";
inline constexpr std::string_view LOG_DIRNAME = "logs";
inline constexpr std::string_view LOG_FILENAME = "tevlo-news-watcher.log";
inline constexpr std::string_view APP_DATA_VENDOR_DIRNAME = "TevloSoftware";
inline constexpr std::string_view APP_DATA_DIRNAME = "Tevlo News Watcher";
inline constexpr std::string_view APP_DATA_FALLBACK_DIRNAME = ".tevlo-news-watcher";
inline constexpr std::string_view RESOURCE_DIRNAME = "_internal";
inline constexpr std::string_view DEVELOPMENT_WEBSITE_DIRNAME = "website";

// Windows names
inline constexpr std::string_view REGISTRY_APP_KEY = "Software\\TevloSoftware\\Tevlo News Watcher";
inline constexpr std::string_view REGISTRY_RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view REGISTRY_STARTUP_APPROVED_RUN_KEY =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
inline constexpr std::string_view REGISTRY_STARTUP_APPROVED_STARTUP_FOLDER_KEY =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\StartupFolder";
inline constexpr std::string_view AUTOSTART_VALUE_NAME = APP_NAME;
inline constexpr std::string_view AUTOSTART_STARTUP_SHORTCUT_NAME = "Tevlo News Watcher.lnk";
// What Windows stores in the StartupApproved keys for an entry the user allows.
inline constexpr std::array<std::uint8_t, 12> STARTUP_APPROVED_ENABLED_BYTES = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr std::string_view START_MENU_VENDOR = "TevloSoftware";
inline constexpr std::string_view START_MENU_FOLDER = "Tevlo News Watcher";
// The names above, and the desktop entry's, for the system's start entries.
platform::EntryNames autostart_entry_names();
inline constexpr std::string_view MUTEX_NAME = "Local\\TevloNewsWatcherTray";
inline constexpr std::string_view LEGACY_INTERVAL_VALUE_NAME = "IntervalMinutes";

// Defaults and limits
inline constexpr int DEFAULT_REQUESTS_PER_DAY = 10;
inline constexpr std::array<int, 18> REQUESTS_PER_DAY_OPTIONS = {
    5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90};
inline constexpr bool DEFAULT_SOUND_ENABLED = true;
inline constexpr int DEFAULT_TIMELINE_ENTRY_COUNT = 30;
inline constexpr std::array<int, 6> TIMELINE_ENTRY_COUNT_OPTIONS = {6, 10, 20, 30, 50, 100};
inline constexpr int MAX_TIMELINE_ENTRY_COUNT = 100;
inline constexpr int MAX_STORED_TIMELINE_ENTRY_COUNT = 300;
// In the order of the tiles and of the stored list.
inline constexpr std::array<Topic, 5> TIMELINE_TOPICS = {Topic::news, Topic::jobs, Topic::homes, Topic::meetings,
                                                         Topic::comments};
inline constexpr std::array<Topic, 5> DEFAULT_ACTIVE_TIMELINE_TOPICS = TIMELINE_TOPICS;
inline constexpr double SOUND_REMINDER_INITIAL_SECONDS = 30.0;
inline constexpr double SOUND_REMINDER_MULTIPLIER = 1.5;
inline constexpr int SOUND_REMINDER_MAX_SECONDS = 10800;
inline constexpr int TRAY_BLINK_INTERVAL_MS = 700;
inline constexpr int INSTALL_STAT_TIMEOUT_SECONDS = 1;
inline constexpr int UPDATE_CHECK_TIMEOUT_SECONDS = 5;
inline constexpr int KNOWN_ENTRY_TIMES_TIMEOUT_SECONDS = 5;
inline constexpr int UPDATE_CHECK_INTERVAL_DAYS = 28;
inline constexpr std::uintmax_t LOG_MAX_BYTES = 1000000;
inline constexpr int LOG_BACKUP_COUNT = 5;
// The entry-times file keeps the items of every held entry and this many of
// the others, the newest: some weeks of a busy site, for entries that come
// back to the front page.
inline constexpr std::size_t MAX_OTHER_ENTRY_TIMES = 10000;
// Error reports kept in their folder, a ZIP and its mail draft each.
inline constexpr std::size_t MAX_ERROR_REPORTS = 10;

// Timings of the main loop
inline constexpr int FIRST_CHECK_DELAY_MS = 1000;
inline constexpr int SETUP_WIZARD_DELAY_MS = 700;
inline constexpr int HEADLINES_DELAY_AFTER_WIZARD_MS = 1100;
inline constexpr int HEADLINES_DELAY_MS = 500;

// Tray states
inline const std::map<TrayState, std::string_view> TRAY_STATE_COLORS = {
    {TrayState::active, "#006BFF"}, {TrayState::new_entries, "#FF1A1A"}, {TrayState::inactive, "#9098A3"},
    {TrayState::offline, "#111111"}, {TrayState::warning, "#FFCA10"},
};
inline const std::map<TrayState, std::string_view> TRAY_STATE_TEXTS = {
    {TrayState::active, "Aktiv: keine neuen Einträge"},
    {TrayState::inactive, "Inaktiv"},
    {TrayState::offline, "Keine Internetverbindung"},
    {TrayState::warning, "Warnung"},
};

// Spoken texts
inline constexpr std::string_view SOUND_ANNOUNCEMENT_TEXT = "Neue Nachrichten auf Tevlo News";
inline constexpr std::string_view SOUND_COMMENT_ANNOUNCEMENT_TEXT = "Neue Kommentare auf Tevlo News";
inline constexpr std::string_view SOUND_COMBINED_ANNOUNCEMENT_TEXT =
    "Neue Nachrichten und Kommentare auf Tevlo News";
inline constexpr std::string_view SOUND_ALL_ENTRIES_ANNOUNCEMENT_TEXT = "Neue Einträge auf Tevlo News";

// Window colours and fonts
inline constexpr std::string_view WINDOW_BACKGROUND = "#F4F7FB";
inline constexpr std::string_view PRIMARY_BUTTON_COLOR = "#173A7A";
inline constexpr std::string_view TEXT_COLOR = "#1B2940";
inline constexpr std::string_view MUTED_TEXT_COLOR = "#5B6B83";
inline constexpr std::string_view TEXT_FONT_FAMILY = "Bahnschrift";
inline constexpr std::string_view MONO_FONT_FAMILY = "Consolas";

}  // namespace tevlo::core
