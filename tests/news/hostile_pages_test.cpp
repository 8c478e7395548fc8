/*
 * Feeds deliberately broken or oversized pages to the readers for articles, comments, service
 * entries, announcements and dates. One function builds the pages, and a single test passes each
 * page to every reader in turn. The test mostly checks survival: the parsed values are ignored,
 * except that an article must have an address and an article error must be a warning.
 */
#include "news/front_page.h"
#include "news/page_dates.h"
#include "news/service_pages.h"

#include <gtest/gtest.h>

namespace tevlo::news {
namespace {

constexpr std::string_view BASE = "https://news.tevlo.example/";

// Pages no real site would send: every reader must come back with a result or
// its documented error, never crash or hang.
std::vector<std::string> hostile_pages() {
    // None of the 100000 divs is closed, so code that recurses once per level could exhaust the
    // stack. The date at the bottom has impossible digits throughout.
    std::string deep = std::string("<article class=\"item-list\"><h2 class=\"post-box-title\"><a href=\"/tief/\">Tief</a>");
    for (int i = 0; i < 100000; ++i) deep += "<div class=\"entry\">";
    deep += "<time datetime=\"9999-99-99T99:99\">99.99.99999 99:99 Uhr</time>";

    std::string many_cards;
    for (int i = 0; i < 2000; ++i) {
        many_cards += "<article class=\"item-list\"><h2 class=\"entry-title\"><a href=\"javascript:alert(" +
                      std::to_string(i) + ")\">" + std::string(200, 'x') + "</a></h2><span class=\"tie-date\" datetime=\"" +
                      std::string(100, '9') + "\">31. Februar " + std::to_string(i) + "</span><img data-lazy-src=\"//[::1\">";
    }

    std::string comments = "<ul id=\"recentcomments\">";
    for (int i = 0; i < 2000; ++i) {
        comments += "<li><a href=\"#\"><a href=\"?#comment-" + std::to_string(i) + "\"><b><i>" +
                    std::string(50, '\xff') + "</i></b></a>";
    }

    // Each round opens an object and an array, which nests the JSON 100000 levels deep without
    // closing any.
    std::string json_ld = "<script type=\"application/ld+json\">";
    for (int i = 0; i < 50000; ++i) json_ld += "{\"datePublished\": [";
    json_ld += "</script><meta property=\"article:published_time\" content=\"2024-13-45T25:61:61+99:99\">";

    std::string service = "<article>";
    for (int i = 0; i < 5000; ++i) {
        service += "<p>1.1.2024+++</p><p>Sitzung am</p><p>+++</p><p>99:99 Uhr</p><p>\xe2\x80\xa8</p>";
    }

    // The explicit length of 10 in the last entry keeps its NUL bytes; without it the string would
    // end at the first one and be empty.
    return {deep,
            many_cards,
            comments,
            json_ld,
            service,
            std::string(1024 * 1024, '<'),
            "<table><svg><select><desc><select><tr>",
            std::string("\0\0\0<html>\0", 10)};
}

TEST(HostilePages, EveryReaderCopes) {
    for (const std::string& page : hostile_pages()) {
        // Only the first 60 bytes name the page in a failure message, as some pages are a megabyte
        // or more.
        SCOPED_TRACE(page.substr(0, 60));
        try {
            const auto articles = _parse_articles_from_html(page, std::nullopt, BASE);
            for (const Article& article : articles) {
                EXPECT_FALSE(article.url.empty());
            }
        } catch (const NewsServiceError& error) {
            EXPECT_EQ(error.status(), core::FetchStatus::warning);
        }
        // These calls stand outside the try block, so an exception from one of them fails the
        // test.
        _parse_recent_comments_from_html(page, std::nullopt, BASE);
        _parse_dated_service_entries(page, "jobs", "Job", "https://news.tevlo.example/jobs-2/", std::nullopt);
        _parse_announcement_entries(page, "https://news.tevlo.example/bekanntmachungen/", std::nullopt);
        _extract_comment_datetime_from_html(page, "https://news.tevlo.example/a/#comment-1");
        _extract_publication_datetime_from_html(page);
    }
}

}  // namespace
}  // namespace tevlo::news
