/*
 * Checks two conversions of text that need neither network nor files: two base addresses become
 * the full set of site addresses, and a text becomes a check interval or nothing. Both tests run
 * small tables through one function each.
 */
#include "core/app_metadata.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tevlo::core {
namespace {

TEST(SiteAddresses, FormedFromTheTwoBaseAddresses) {
    // Both rows must give identical results, so a base address with a final "/" must not end up
    // with two.
    for (const auto& [news, maker] : std::vector<std::pair<std::string, std::string>>{
             {"http://127.0.0.1:8080/", "http://127.0.0.1:8081/"},
             {"http://127.0.0.1:8080", "http://127.0.0.1:8081"},  // the final "/" is added
         }) {
        const SiteAddresses site = make_site_addresses(news, maker);
        EXPECT_EQ(site.NEWS_WEBSITE, "http://127.0.0.1:8080/");
        EXPECT_EQ(site.JOBS_WEBSITE, "http://127.0.0.1:8080/jobs-2/");
        EXPECT_EQ(site.HOUSING_WEBSITE, "http://127.0.0.1:8080/wohnungen-zur-dauermiete/");
        EXPECT_EQ(site.ANNOUNCEMENTS_WEBSITE, "http://127.0.0.1:8080/bekanntmachungen/");
        EXPECT_EQ(site.APP_WEBSITE, "http://127.0.0.1:8081/tevlo-software/TevloNewsTray/");
        // The same address as APP_WEBSITE but without the final "/", so anything appended to it
        // has to bring its own.
        EXPECT_EQ(site.INSTALL_STAT_BASE_URL, "http://127.0.0.1:8081/tevlo-software/TevloNewsTray");
        EXPECT_EQ(site.WEBSITE_VERSIONS_URL, "http://127.0.0.1:8081/tevlo-software/TevloNewsTray/versions.txt");
        EXPECT_EQ(site.WEBSITE_VERSIONS_PAGE_URL, "http://127.0.0.1:8081/tevlo-software/TevloNewsTray/versions.html");
        EXPECT_EQ(site.KNOWN_ENTRY_TIMES_URL, "http://127.0.0.1:8081/tevlo-software/TevloNewsTray/entry-times.json");
    }
}

TEST(CheckIntervalOverride, OnlyWholeSecondsFromFiveToADay) {
    // Both limits are included: 5 and 86400 pass, 4 and 86401 do not. The whole text must be
    // digits, and a number too large for 64 bits gives nothing instead of wrapping into the range.
    const struct {
        std::string text;
        std::optional<long long> seconds;
    } cases[] = {
        {"20", 20}, {"5", 5}, {"86400", 86400}, {"4", std::nullopt}, {"86401", std::nullopt},
        {"", std::nullopt}, {"20s", std::nullopt}, {" 20", std::nullopt}, {"-20", std::nullopt},
        {"2.5", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto interval = parse_check_interval(c.text);
        EXPECT_EQ(interval ? std::optional<long long>(interval->count()) : std::nullopt, c.seconds) << c.text;
    }
}

}  // namespace
}  // namespace tevlo::core
