/*
 * Builds the program's web addresses from two base addresses, each replaceable by an environment
 * variable, and supplies the start entry names and the check interval parser. The addresses are
 * put together once, on first use, and shared from then on.
 */
#include "core/app_metadata.h"

#include "build_config.h"
#include "platform/autostart.h"

#include <charconv>
#include <cstdlib>
#include <utility>

namespace tevlo::core {

namespace {

std::string with_final_slash(std::string url) {
    // Paths are appended directly to the result, so it must end in a slash; an empty base becomes
    // "/".
    if (url.empty() || url.back() != '/') {
        url.push_back('/');
    }
    return url;
}

std::string base_from_env(const char* name, const char* built_in) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as not set, so the built-in address stays.
    return (value && *value) ? value : built_in;
}

}  // namespace

SiteAddresses make_site_addresses(std::string news_base_url, std::string maker_base_url) {
    const std::string news = with_final_slash(std::move(news_base_url));
    const std::string app_website =
        with_final_slash(std::move(maker_base_url)) + "tevlo-software/TevloNewsTray/";
    // The install statistics address is the one that drops the final slash; the cut relies on
    // app_website ending in one.
    return SiteAddresses{
        .NEWS_WEBSITE = news,
        .JOBS_WEBSITE = news + "jobs-2/",
        .HOUSING_WEBSITE = news + "wohnungen-zur-dauermiete/",
        .ANNOUNCEMENTS_WEBSITE = news + "bekanntmachungen/",
        .APP_WEBSITE = app_website,
        .INSTALL_STAT_BASE_URL = app_website.substr(0, app_website.size() - 1),
        .WEBSITE_VERSIONS_URL = app_website + std::string(VERSIONS_FILENAME),
        .WEBSITE_VERSIONS_PAGE_URL = app_website + std::string(VERSIONS_PAGE_FILENAME),
        .KNOWN_ENTRY_TIMES_URL = app_website + std::string(KNOWN_ENTRY_TIMES_FILENAME),
    };
}

const SiteAddresses& site() {
    // Never destroyed: a detached worker may still read it while the process ends.
    static const SiteAddresses& addresses =
        *new SiteAddresses(make_site_addresses(base_from_env("TEVLO_NEWS_BASE_URL", TEVLO_BUILD_NEWS_BASE_URL),
                                               base_from_env("TEVLO_MAKER_BASE_URL", TEVLO_BUILD_MAKER_BASE_URL)));
    // Initialisation of a local static is thread-safe, so simultaneous first callers all get the
    // same finished object.
    return addresses;
}

std::string_view SUPPORT_EMAIL() { return TEVLO_BUILD_SUPPORT_EMAIL; }

platform::EntryNames autostart_entry_names() {
    return {.shortcut = std::string(AUTOSTART_STARTUP_SHORTCUT_NAME),
            .start_menu_vendor = std::string(START_MENU_VENDOR),
            .start_menu_folder = std::string(START_MENU_FOLDER),
            .desktop_entry = std::string(APP_SLUG) + ".desktop"};
}

std::optional<std::chrono::seconds> parse_check_interval(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "30" is accepted, but "30s" stops before the "s" and is
    // rejected. Empty text and numbers too large for the type set the error code, and 4 or 86401
    // fail the bounds.
    if (error != std::errc{} || end != text.data() + text.size() || value < MIN_CHECK_INTERVAL.count() ||
        value > MAX_CHECK_INTERVAL.count()) {
        return std::nullopt;
    }
    return std::chrono::seconds(value);
}

}  // namespace tevlo::core
