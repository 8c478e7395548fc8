/*
 * Checks the filter tiles of the timeline: their counts and addresses, the area of a tile that
 * acts as a switch, and the texts shown on hovering. Small builders create records that differ in
 * their flags, categories and addresses, while one helper puts together the expected tiles, which
 * are compared as whole values. Hiding a topic changes its count, its cross and the total, but
 * neither its place in the row nor its address. The shared constants stay unchanged; a test that
 * needs fewer topics works on a copy or passes its own set.
 */
#include "headlines/timeline_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevlo::headlines {
namespace {

using core::Topic;
using news::Article;
using news::EntryLists;
using news::RecentComment;
using news::ServiceEntry;

const TopicSet ALL_TOPICS(core::TIMELINE_TOPICS.begin(), core::TIMELINE_TOPICS.end());
const core::SiteAddresses SITE = core::make_site_addresses("https://news.test/", "https://maker.test/");

Article article(bool read, bool archived = false) {
    Article record;
    record.title = "Hafenfest";
    record.url = "https://news.test/hafenfest/";
    record.read = read;
    record.archived = archived;
    return record;
}

// Both addresses may be empty, which is how the tests reach the steps of the address search: the
// comment's own, then the article's, then the given fallback.
RecentComment comment(std::string comment_url, std::string article_url, bool read, bool archived = false) {
    RecentComment record;
    record.author = "Eva";
    record.comment_url = std::move(comment_url);
    record.article_url = std::move(article_url);
    record.read = read;
    record.archived = archived;
    return record;
}

ServiceEntry service(std::string category, bool read, bool archived = false) {
    ServiceEntry record;
    record.category = std::move(category);
    record.title = "Eintrag";
    record.url = "https://news.test/service/";
    record.read = read;
    record.archived = archived;
    return record;
}

// Unread and read, archived ones included: articles 2/2, jobs 1/2, homes 2/0,
// meetings 0/1, comments 1/2.
EntryLists sample_lists() {
    EntryLists lists;
    lists.articles = {article(false), article(false, true), article(true, true), article(true)};
    // The order decides the address of the comments tile: the first record has none, the second
    // gives its article's, and the third is not reached although it has an address of its own.
    lists.comments = {comment("", "", true), comment("", "https://news.test/hafenfest/", false, true),
                      comment("https://news.test/hafenfest/#comment-7", "https://news.test/hafenfest/", true)};
    lists.service_entries = {service("jobs", false), service("jobs", true, true), service("jobs", true),
                             service("homes", false), service("homes", false, true), service("meetings", true)};
    return lists;
}

// Derives the cross from the other fields: a tile without a topic, the one labelled "Alles", gets
// none even when inactive. The counts are passed as finished text, so no sum is computed here.
FilterTile tile(std::string label, std::optional<Topic> topic, std::string address, std::string colour,
                std::string count_text, bool active = true) {
    return FilterTile{.label = std::move(label),
                      .topic = topic,
                      .address = std::move(address),
                      .colour = std::move(colour),
                      .active = active,
                      .count_text = std::move(count_text),
                      .shows_cross = topic && !active};
}

// The first tile is the sum of the others: 2 + 1 + 2 + 0 + 1 = 6 new and 2 + 2 + 0 + 1 + 2 = 7
// read. Comparing whole vectors fixes the order of the tiles too.
TEST(TimelineFilterTiles, SixTilesCountEveryStoredEntryOfActiveTopics) {
    const std::vector<FilterTile> expected{
        tile("Alles", std::nullopt, "https://news.test/", "#173A7A", "6 neu 7 gelesen"),
        tile("Artikel", Topic::news, "https://news.test/", "#B33A3A", "2 neu 2 gelesen"),
        tile("Jobs", Topic::jobs, "https://news.test/jobs-2/", "#1F7A53", "1 neu 2 gelesen"),
        tile("Wohnungen", Topic::homes, "https://news.test/wohnungen-zur-dauermiete/", "#8A5A00", "2 neu 0 gelesen"),
        tile("Sitzungen", Topic::meetings, "https://news.test/bekanntmachungen/", "#5A4AB0", "0 neu 1 gelesen"),
        // The first comment has no address; the second has only its article's.
        tile("Kommentare", Topic::comments, "https://news.test/hafenfest/", "#336B87", "1 neu 2 gelesen"),
    };
    EXPECT_EQ(timeline_filter_tiles(sample_lists(), ALL_TOPICS, SITE), expected);
}

TEST(TimelineFilterTiles, AHiddenTopicIsCrossedOutAndLeavesTheSumWhileAllesIsNeverCrossed) {
    TopicSet without_jobs = ALL_TOPICS;
    without_jobs.erase(Topic::jobs);
    const auto tiles = timeline_filter_tiles(sample_lists(), without_jobs, SITE);
    // Jobs held 1 new and 2 read entries, so 6 and 7 drop to 5 and 5. One hidden topic is enough
    // to make "Alles" inactive.
    EXPECT_EQ(tiles[0], tile("Alles", std::nullopt, "https://news.test/", "#173A7A", "5 neu 5 gelesen", false));
    EXPECT_EQ(tiles[2], tile("Jobs", Topic::jobs, "https://news.test/jobs-2/", "#1F7A53", "0 neu 0 gelesen", false));
    EXPECT_TRUE(tiles[2].shows_cross);
    for (const std::size_t shown : {1U, 3U, 4U, 5U}) {
        EXPECT_TRUE(tiles[shown].active) << tiles[shown].label;
        EXPECT_FALSE(tiles[shown].shows_cross) << tiles[shown].label;
    }

    const auto none_shown = timeline_filter_tiles(sample_lists(), {}, SITE);
    EXPECT_EQ(none_shown[0].count_text, "0 neu 0 gelesen");
    EXPECT_FALSE(none_shown[0].active);
    EXPECT_FALSE(none_shown[0].shows_cross);
    // Starts at 1 because tile 0 has no topic and so no cross.
    for (std::size_t at = 1; at < none_shown.size(); ++at) {
        EXPECT_EQ(none_shown[at].count_text, "0 neu 0 gelesen") << none_shown[at].label;
        EXPECT_TRUE(none_shown[at].shows_cross) << none_shown[at].label;
    }
    EXPECT_EQ(none_shown[5].address, "https://news.test/hafenfest/") << "hidden comments still give the address";
}

TEST(TimelineFilterTiles, FirstCommentAddressTakesTheFirstCommentThatHasOne) {
    struct Case {
        const char* name;
        std::vector<RecentComment> comments;
        const char* address;
    };
    // The list order decides, and archived comments take part like current ones. The second
    // argument of the call is returned when no comment has an address.
    const Case cases[] = {
        {"no comments", {}, "https://news.test/"},
        {"no comment with an address", {comment("", "", false), comment("", "", true)}, "https://news.test/"},
        {"comment address first",
         {comment("https://news.test/a/#comment-1", "https://news.test/a/", false), comment("", "https://b/", false)},
         "https://news.test/a/#comment-1"},
        {"article address when the comment has none", {comment("", "https://news.test/a/", false)},
         "https://news.test/a/"},
        {"archived comments count",
         {comment("", "", false), comment("https://news.test/old/#comment-2", "", true, true),
          comment("https://news.test/new/#comment-3", "", false)},
         "https://news.test/old/#comment-2"},
    };
    for (const Case& c : cases) {
        EntryLists lists;
        lists.comments = c.comments;
        EXPECT_EQ(_first_comment_url(lists, "https://news.test/"), c.address) << c.name;
    }
}

TEST(TimelineFilterTiles, SwitchAreaIsTheTopOfTheRightmost52Pixels) {
    struct Case {
        int x;
        int y;
        int width;
        bool hit;
    };
    // For a width of 200 the area starts at x = 200 - 52 = 148, and y = 34 is its last row. A tile
    // narrower than 52 is switch from its left edge on, because the start does not go below 0: at
    // width 30, x = 0 hits and x = -1 does not. A y above the tile, such as -3, still hits.
    const Case cases[] = {
        {148, 0, 200, true},  {147, 0, 200, false}, {199, 34, 200, true}, {199, 35, 200, false},
        {170, -3, 200, true}, {0, 10, 52, true},    {0, 10, 53, false},   {0, 0, 30, true},
        {-1, 0, 30, false},   {0, 35, 30, false},   {0, 0, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_timeline_filter_switch_hit(c.x, c.y, c.width), c.hit)
            << "x=" << c.x << " y=" << c.y << " width=" << c.width;
    }
}

TEST(TimelineFilterTiles, HoverTextsTellWhatAClickWouldDo) {
    const FilterTile all = tile("Alles", std::nullopt, "", "", "");
    const FilterTile all_with_hidden = tile("Alles", std::nullopt, "", "", "", false);
    const FilterTile jobs = tile("Jobs", Topic::jobs, "", "", "");
    const FilterTile hidden_jobs = tile("Jobs", Topic::jobs, "", "", "", false);
    struct Case {
        // A reference, so the tiles above must outlive the table.
        const FilterTile& tile;
        bool in_switch_area;
        const char* text;
    };
    // In the switch area the text depends on both topic and state. Outside it the state plays no
    // part: a hidden tile and a shown one read the same.
    const Case cases[] = {
        {all, true, "Schalter: alle Ressorts sind bereits aktiv. Kachelfläche öffnet die Tevlo-News-Startseite."},
        {all_with_hidden, true, "Schalter: alle ausgeblendeten Ressorts wieder in Alles Neue anzeigen."},
        {jobs, true, "Schalter: dieses Ressort aus Alles Neue ausblenden. Die Einträge bleiben gespeichert."},
        {hidden_jobs, true, "Schalter: dieses Ressort wieder in Alles Neue einblenden."},
        {all, false, "Kachelfläche: Tevlo-News-Startseite öffnen; der kleine Schalter aktiviert alle Ressorts."},
        {all_with_hidden, false,
         "Kachelfläche: Tevlo-News-Startseite öffnen; der kleine Schalter aktiviert alle Ressorts."},
        {jobs, false, "Kachelfläche: Ressortseite öffnen; der kleine Schalter steuert die Anzeige in Alles Neue."},
        {hidden_jobs, false,
         "Kachelfläche: Ressortseite öffnen; der kleine Schalter steuert die Anzeige in Alles Neue."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeline_filter_hover_text(c.tile, c.in_switch_area), c.text)
            << c.tile.label << " active=" << c.tile.active << " switch=" << c.in_switch_area;
    }

    // The start tip takes no pointer position, so it explains both parts of the tile in one
    // sentence.
    EXPECT_EQ(timeline_filter_start_tip(all_with_hidden),
              "Kachelfläche öffnet die Tevlo-News-Startseite; der Schalter aktiviert alle ausgeblendeten Ressorts "
              "wieder.");
    EXPECT_EQ(timeline_filter_start_tip(hidden_jobs),
              "Kachelfläche öffnet die Ressortseite; der Schalter blendet dieses Ressort in Alles Neue ein oder aus.");
}

}  // namespace
}  // namespace tevlo::headlines
