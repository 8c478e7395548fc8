/*
 * Runs small HTML pages through the front page's parsers and compares the resulting fields with
 * expected values. The parsers for articles and recent comments take the markup, an optional limit
 * and a base address that turns relative links into absolute ones. Two further steps improve times
 * afterwards: one fills entries in place from a map of known times, the other looks up a comment's
 * anchor in the article's own page. The tests share only the base address and the page wrapper, so
 * they can run in any order.
 */
#include "news/front_page.h"

#include <gtest/gtest.h>

namespace tevlo::news {
namespace {

// Links in the fixtures resolve against this address: "/img/a.jpg" and "img/a.jpg" both end up
// directly below the host, because the path here is just the slash.
constexpr std::string_view BASE = "https://news.tevlo.example/";

std::string page(std::string_view body) { return "<!doctype html><html><body>" + std::string(body) + "</body></html>"; }

// Five cards yield three articles. The third card has a heading without a link, and the fourth
// leads to the same address as the first once query and fragment are gone, so the first one's
// title stays.
TEST(FrontPageArticles, CardsGiveArticlesInPageOrder) {
    const std::string html = page(R"(
      <article class="item-list">
        <h2 class="post-box-title"><a href="/hafenfest/?utm=1#top">  Hafenfest
           am Wochenende </a></h2>
        <span class="tie-date">5. Mai 2024</span>
        <div class="post-thumbnail"><img src="/img/platzhalter.svg" data-lazy-src=" /bilder/hafen.jpg "></div>
        <div class="entry"><p>Musik, Fisch<!-- Werbung --> und Feuerwerk.</p></div>
      </article>
      <article class="item-list">
        <h2 class="post-box-title"><a href="https://news.tevlo.example/faehre/">Neue Fähre</a></h2>
        <time datetime="2024-05-01T08:00:00Z">1. Mai</time>
        <img data-src="bilder/faehre.jpg" src="/img/platzhalter.svg">
        <div class="post-excerpt">Mehr Fahrten im Sommer.</div>
      </article>
      <article class="item-list"><h2 class="post-box-title">Ohne Link</h2></article>
      <article class="item-list"><h2 class="post-box-title"><a href="/hafenfest/">Hafenfest (doppelt)</a></h2></article>
      <article class="item-list"><h2 class="entry-title"><a href="/radweg/">Radweg</a></h2>
        <div class="post-meta"><span class="date">gestern</span></div></article>
    )");
    const auto articles = _parse_articles_from_html(html, std::nullopt, BASE);
    ASSERT_EQ(articles.size(), 3U);

    EXPECT_EQ(articles[0].title, "Hafenfest am Wochenende");
    // The link was "/hafenfest/?utm=1#top". Dropping both the query and the fragment is what lets
    // the later "/hafenfest/" count as a duplicate.
    EXPECT_EQ(articles[0].url, "https://news.tevlo.example/hafenfest/");
    EXPECT_EQ(articles[0].published_text, "5. Mai 2024");
    // A visible date without a time of day becomes midnight, which the known-times step further
    // down treats as inexact.
    EXPECT_EQ(articles[0].published_iso, "2024-05-05T00:00");
    // The lazy-loading attribute beats src, which holds only a placeholder here, and the blanks
    // around its value are trimmed before the address is resolved.
    EXPECT_EQ(articles[0].image_url, "https://news.tevlo.example/bilder/hafen.jpg");
    EXPECT_EQ(articles[0].summary, "Musik, Fisch und Feuerwerk.");
    EXPECT_TRUE(articles[0].read);

    // A datetime attribute with an offset wins over the visible text.
    EXPECT_EQ(articles[1].published_iso, "2024-05-01T10:00");
    // The text is rebuilt from the attribute and replaces the visible "1. Mai". 08:00 UTC becomes
    // 10:00, since German local time is two hours ahead in May.
    EXPECT_EQ(articles[1].published_text, "01.05.2024 10:00 Uhr");
    EXPECT_EQ(articles[1].image_url, "https://news.tevlo.example/bilder/faehre.jpg");
    EXPECT_EQ(articles[1].summary, "Mehr Fahrten im Sommer.");

    EXPECT_EQ(articles[2].title, "Radweg");
    // Text that can't be read as a date is kept for display, while the ISO field stays empty
    // instead of receiving a guess.
    EXPECT_EQ(articles[2].published_text, "gestern");
    EXPECT_EQ(articles[2].published_iso, "");
    EXPECT_EQ(articles[2].image_url, "");

    EXPECT_EQ(_parse_articles_from_html(html, 2, BASE).size(), 2U);
    EXPECT_EQ(_parse_articles_from_html(html, 0, BASE).size(), 3U) << "no positive limit means none";
}

// Neither heading sits in an item-list card, so the headings themselves lead to the articles. The
// first takes image and time from the markup around it; the second has no such container and must
// not borrow its neighbour's image.
TEST(FrontPageArticles, HeadingsOutsideCardsAreTheFallback) {
    const std::string html = page(R"(
      <div class="teaser"><article><h2 class="entry-title"><a href="/wetter/">Sturm zieht auf</a></h2>
        <img src="/bilder/sturm.jpg"><time datetime="2024-10-03T18:45:00+02:00">heute</time></article></div>
      <h2 class="post-box-title"><a href="/ohne-karte/">Ohne Karte</a></h2>
    )");
    const auto articles = _parse_articles_from_html(html, std::nullopt, BASE);
    ASSERT_EQ(articles.size(), 2U);
    EXPECT_EQ(articles[0].image_url, "https://news.tevlo.example/bilder/sturm.jpg");
    // The offset +02:00 equals local summer time, still in force on 3 October, so 18:45 stays
    // 18:45.
    EXPECT_EQ(articles[0].published_iso, "2024-10-03T18:45");
    EXPECT_EQ(articles[1].url, "https://news.tevlo.example/ohne-karte/");
    EXPECT_EQ(articles[1].image_url, "");
}

TEST(FrontPageArticles, APageWithoutArticlesIsAWarning) {
    // Three ways to end up with nothing: no heading at all, a heading whose link has an empty
    // address and blank text, and empty input.
    for (const std::string& html : {page("<p>Wartungsarbeiten</p>"),
                                    page(R"(<h2 class="entry-title"><a href="">  </a></h2>)"), std::string()}) {
        try {
            _parse_articles_from_html(html, std::nullopt, BASE);
            // Without this line, a parser that returned an empty list instead of throwing would
            // pass unnoticed.
            FAIL() << html;
        } catch (const NewsServiceError& error) {
            EXPECT_EQ(error.status(), core::FetchStatus::warning);
            EXPECT_STREQ(error.what(), "Es wurden keine gueltigen Artikel-Links erkannt.");
        }
    }
}

// Six items give four comments: the one without a link and the one whose link text is blank drop
// out. The remaining items cover the separators "bei", "zu" and "on", plus an item with no author.
// In the first item the author's own link comes first and must not be mistaken for the article's.
TEST(FrontPageComments, WidgetItemsWithTheirAuthors) {
    const std::string html = page(R"(
      <aside class="widget widget_recent_comments"><h4>Neueste Kommentare</h4>
        <ul id="recentcomments">
          <li class="recentcomments"><span class="comment-author-link"><a href="https://anna.example/">Anna</a></span>
              bei <a href="/faehre/#comment-12">Neue Fähre</a></li>
          <li class="recentcomments">Peter zu <a href="/radweg/#comment-7">Radweg</a></li>
          <li class="recentcomments">Maria on <a href="/radweg/#comment-8"><b>Rad</b>weg</a></li>
          <li class="recentcomments">ohne Link</li>
          <li class="recentcomments"><a href="/leer/#comment-9"> </a></li>
          <li class="recentcomments"><a href="/markt/#comment-3">Markt</a></li>
        </ul>
      </aside>)");
    const auto comments = _parse_recent_comments_from_html(html, std::nullopt, BASE);
    ASSERT_EQ(comments.size(), 4U) << "items listed twice count once, unusable ones are skipped";

    EXPECT_EQ(comments[0].author, "Anna");
    EXPECT_EQ(comments[0].article_title, "Neue Fähre");
    EXPECT_EQ(comments[0].comment_url, "https://news.tevlo.example/faehre/#comment-12");
    // The article address is the comment address without its fragment; the comment address has to
    // keep it, because it doubles as the id and later locates the anchor.
    EXPECT_EQ(comments[0].article_url, "https://news.tevlo.example/faehre/");
    EXPECT_EQ(comments[0].comment_id, comments[0].comment_url);
    EXPECT_EQ(comments[0].raw_text, "Anna bei Neue Fähre");
    EXPECT_EQ(comments[0].published_iso, "");

    EXPECT_EQ(comments[1].author, "Peter");
    EXPECT_EQ(comments[2].author, "Maria") << "no single-text link: the title is cut off the item text";
    // Nothing precedes the link in the last item, so a placeholder name is used and the comment is
    // kept.
    EXPECT_EQ(comments[3].author, "Unbekannt");

    EXPECT_EQ(_parse_recent_comments_from_html(html, 1, BASE).size(), 1U);
}

// With neither the widget class nor the list id present, the heading text leads to the list. It
// matches despite the line break inside it, and the list is found although a paragraph lies
// between and a div encloses it.
TEST(FrontPageComments, TheHeadingFindsAListWithoutWidgetMarkup) {
    const std::string html = page(R"(
      <div class="sidebar"><h3>  Neueste
         Kommentare </h3><p>Diskutieren Sie mit</p>
        <div><ul><li>Klaus bei <a href="/hafenfest/#comment-2">Hafenfest</a></li></ul></div></div>)");
    const auto comments = _parse_recent_comments_from_html(html, std::nullopt, BASE);
    ASSERT_EQ(comments.size(), 1U);
    EXPECT_EQ(comments[0].author, "Klaus");
    // Unlike missing articles, missing comments are no error: the result is simply empty.
    EXPECT_TRUE(_parse_recent_comments_from_html(page("<p>Keine Kommentare</p>"), std::nullopt, BASE).empty());
}

// Keys ignore case and repeated blanks, so "HAFENFEST  am Wochenende" finds its entry. Midnight
// counts as date only and gives way to 09:30, whereas the second article's 10:00 stays although
// the map says 07:00.
TEST(FrontPageKnownTimes, OnlyEntriesWithoutExactTimesTakeThem) {
    KnownTimes known = {
        {_known_article_key("Hafenfest am Wochenende"), {"2024-05-05T09:30", "05.05.2024 09:30 Uhr"}},
        {_known_article_key("Neue Fähre"), {"2024-05-01T07:00", "01.05.2024 07:00 Uhr"}},
        {_known_comment_key("Anna", "Neue Fähre"), {"2024-05-02T11:11", "02.05.2024 11:11 Uhr"}},
    };
    std::vector<Article> articles(2);
    articles[0].title = "HAFENFEST  am Wochenende";
    articles[0].published_iso = "2024-05-05T00:00";
    articles[0].published_text = "5. Mai 2024";
    articles[1].title = "Neue Fähre";
    articles[1].published_iso = "2024-05-01T10:00";
    articles[1].published_text = "01.05.2024 10:00 Uhr";
    _apply_known_article_times(articles, known);
    EXPECT_EQ(articles[0].published_iso, "2024-05-05T09:30");
    EXPECT_EQ(articles[0].published_text, "05.05.2024 09:30 Uhr");
    EXPECT_EQ(articles[1].published_iso, "2024-05-01T10:00");

    std::vector<RecentComment> comments(2);
    comments[0].author = "anna";
    comments[0].article_title = "Neue  Fähre";
    // The copy differs from the first comment only in its time, so both have the same key and the
    // existing time alone decides the outcome.
    comments[1] = comments[0];
    comments[1].published_iso = "2024-05-03T08:00";
    _apply_known_comment_times(comments, known);
    EXPECT_EQ(comments[0].published_iso, "2024-05-02T11:11");
    EXPECT_EQ(comments[1].published_iso, "2024-05-03T08:00");
}

// The fragment of the address picks the element by id. The time may come from a datetime attribute
// on the item itself or from the text of its metadata; a broken attribute as in comment-10 falls
// back to the visible text. "Mai 2024" lacks a day, so comment-7 gives an empty pair, as do an
// unknown anchor and an address without a fragment.
TEST(FrontPageComments, TimeFromTheCommentsAnchorOnTheArticlePage) {
    const std::string article_page = page(R"(
      <ol class="comments">
        <li id="comment-7"><div class="comment-meta">Mai 2024</div><p>Endlich!</p></li>
        <li id="comment-8" datetime="2024-05-02T09:15:00+02:00"><p>Gut so</p></li>
        <li id="comment-9"><div class="commentmetadata">3. Mai 2024 um 14:20</div></li>
        <li id="comment-10"><time datetime="kaputt">4. Mai 2024, 8:05 Uhr</time></li>
      </ol>)");
    const std::vector<std::pair<std::string, text::DateTimePair>> cases = {
        {"https://news.tevlo.example/radweg/#comment-8", {"2024-05-02T09:15", "02.05.2024 09:15 Uhr"}},
        {"https://news.tevlo.example/radweg/#comment-9", {"2024-05-03T14:20", "03.05.2024 14:20 Uhr"}},
        {"https://news.tevlo.example/radweg/#comment-10", {"2024-05-04T08:05", "04.05.2024 08:05 Uhr"}},
        {"https://news.tevlo.example/radweg/#comment-7", {}},
        {"https://news.tevlo.example/radweg/#comment-99", {}},
        {"https://news.tevlo.example/radweg/", {}},
    };
    for (const auto& [address, expected] : cases) {
        EXPECT_EQ(_extract_comment_datetime_from_html(article_page, address), expected) << address;
    }
}

}  // namespace
}  // namespace tevlo::news
