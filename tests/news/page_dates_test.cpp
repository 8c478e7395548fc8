/*
 * Runs small HTML pages through the two extractors for a page's publication and modification time.
 * Results are pairs of an ISO minute and a German display text, and an empty pair stands for no
 * time found. The cases fix which source wins when meta elements and JSON-LD are both present, and
 * a separate test decides when an article's stored time counts as exact.
 */
#include "news/page_dates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevlo::news {
namespace {

using text::DateTimePair;

TEST(DatePageTimes, AnArticleIsExactToTheMinuteOnlyWithATimeOfDay) {
    Article article;
    article.published_text = "01.05.2024";
    article.published_iso = "2024-05-01T00:00";
    // Midnight is what a bare date turns into, so T00:00 is read as no time of day, while T10:30
    // is.
    EXPECT_FALSE(_has_explicit_publication_time(article));
    article.published_iso = "2024-05-01T10:30";
    EXPECT_TRUE(_has_explicit_publication_time(article));
}

TEST(DatePageTimes, MetaElementsBeforeJsonLd) {
    struct Case {
        std::string head;
        DateTimePair published;
        DateTimePair modified;
    };
    // The dated node is the second one in the graph, so the search has to go past the WebPage
    // node. Its +02:00 offset is already German summer time, so 07:00 stays 07:00, whereas a meta
    // time of 08:00+00:00 comes out as 10:00.
    const std::string json_ld = R"(<script type="application/ld+json">{"@graph": [{"@type": "WebPage"},
        {"@type": "NewsArticle", "datePublished": "2024-05-03T07:00:00+02:00",
         "dateModified": "2024-05-04T07:00:00+02:00"}]}</script>)";
    const std::vector<Case> cases = {
        {R"(<meta property="article:published_time" content="2024-05-01T08:00:00+00:00">)" + json_ld,
         {"2024-05-01T10:00", "01.05.2024 10:00 Uhr"},
         {"2024-05-04T07:00", "04.05.2024 07:00 Uhr"}},
        // An unreadable first match moves on to the next selector, not to the next element.
        {R"(<meta property="article:published_time" content="kaputt">
            <meta property="article:published_time" content="2024-05-01T08:00:00+00:00">
            <meta itemprop="datePublished" content="2024-05-02">
            <meta property="article:modified_time" content="">
            <meta name="article:modified_time" content="2024-05-05T12:00">)",
         {"2024-05-02T00:00", "02.05.2024 00:00 Uhr"},
         {"2024-05-05T12:00", "05.05.2024 12:00 Uhr"}},
        {R"(<script type="application/ld+json">{"datePublished": </script>
            <script type="application/ld+json">  </script>)" + json_ld,
         {"2024-05-03T07:00", "03.05.2024 07:00 Uhr"},
         {"2024-05-04T07:00", "04.05.2024 07:00 Uhr"}},
        {R"(<meta property="og:article:published_time" content="2024-05-06T06:06">)",
         {"2024-05-06T06:06", "06.05.2024 06:06 Uhr"},
         {}},
        {"<title>Ohne Zeit</title>", {}, {}},
    };
    for (const Case& c : cases) {
        const std::string html = "<html><head>" + c.head + "</head><body><p>Text</p></body></html>";
        // The two times are looked up independently: the first case takes one from a meta element
        // and the other from JSON-LD.
        EXPECT_EQ(_extract_publication_datetime_from_html(html), c.published) << c.head;
        EXPECT_EQ(_extract_modified_datetime_from_html(html), c.modified) << c.head;
    }
}

}  // namespace
}  // namespace tevlo::news
