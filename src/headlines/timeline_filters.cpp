/*
 * Builds the filter tiles from the stored entries and the set of active topics, and answers where
 * the pointer is on a tile and which hint belongs there. Counts and active states come from the
 * timeline model, colours from the kind table, addresses from the site settings or the stored
 * comments. The tiles are snapshots: after a switch or a change of read state they have to be
 * built again.
 */
#include "headlines/timeline_filters.h"

#include "headlines/timeline_colours.h"
#include "headlines/timeline_model.h"

#include <algorithm>
#include <utility>

namespace tevlo::headlines {
namespace {

constexpr std::string_view ALL_TILE_COLOUR = "#173A7A";
constexpr int SWITCH_AREA_WIDTH = 52;
constexpr int SWITCH_AREA_BOTTOM = 34;

// The topic's name from core::to_string is also the key for the colour, so a topic missing from
// the colour table gets a tile with an empty colour.
FilterTile topic_tile(std::string label, core::Topic topic, std::string address, const TopicSet& active_topics,
                      int unread_count, int read_count) {
    const bool active = _timeline_topic_active(active_topics, topic);
    return FilterTile{
        .label = std::move(label),
        .topic = topic,
        .address = std::move(address),
        .colour = std::string(_timeline_kind_color(core::to_string(topic))),
        .active = active,
        .count_text = _timeline_filter_count_text(unread_count, read_count),
        .shows_cross = !active,
    };
}

// Jobs, homes and meetings share one list of service entries. The topic's name picks out its part
// of that list, so it has to equal the category text stored in the entries.
FilterTile service_tile(std::string label, core::Topic topic, std::string address, const news::EntryLists& lists,
                        const TopicSet& active_topics) {
    const std::string_view category = core::to_string(topic);
    return topic_tile(std::move(label), topic, std::move(address), active_topics,
                      _service_unread_count_for_category(lists, active_topics, category),
                      _service_read_count_for_category(lists, active_topics, category));
}

}  // namespace

std::vector<FilterTile> timeline_filter_tiles(const news::EntryLists& lists, const TopicSet& active_topics,
                                              const core::SiteAddresses& site) {
    using core::Topic;
    // "Alles" is written out in full because it has no topic: its active flag asks for all topics
    // at once, its counts are the totals, and it is not crossed out while topics are hidden.
    return {
        FilterTile{
            .label = "Alles",
            .topic = std::nullopt,
            .address = site.NEWS_WEBSITE,
            .colour = std::string(ALL_TILE_COLOUR),
            .active = _all_timeline_topics_active(active_topics),
            .count_text = _timeline_filter_count_text(_unread_item_count(lists, active_topics),
                                                      _read_item_count(lists, active_topics)),
            .shows_cross = false,
        },
        topic_tile("Artikel", Topic::news, site.NEWS_WEBSITE, active_topics,
                   _article_unread_count(lists, active_topics), _article_read_count(lists, active_topics)),
        service_tile("Jobs", Topic::jobs, site.JOBS_WEBSITE, lists, active_topics),
        service_tile("Wohnungen", Topic::homes, site.HOUSING_WEBSITE, lists, active_topics),
        service_tile("Sitzungen", Topic::meetings, site.ANNOUNCEMENTS_WEBSITE, lists, active_topics),
        topic_tile("Kommentare", Topic::comments, _first_comment_url(lists, site.NEWS_WEBSITE), active_topics,
                   _comment_unread_count(lists, active_topics), _comment_read_count(lists, active_topics)),
    };
}

std::string _timeline_filter_count_text(int unread_count, int read_count) {
    return std::to_string(unread_count) + " neu " + std::to_string(read_count) + " gelesen";
}

// List order decides, not the date. A comment with neither address is passed over.
std::string _first_comment_url(const news::EntryLists& lists, const std::string& news_website) {
    for (const news::RecentComment& comment : lists.comments) {
        if (!comment.comment_url.empty()) return comment.comment_url;
        if (!comment.article_url.empty()) return comment.article_url;
    }
    return news_website;
}

bool _timeline_filter_switch_hit(int x, int y, int width) {
    // Example: on a tile 200 wide the area starts at x = 148. On a tile narrower than 52 the left
    // limit becomes 0, so its full width counts as switch.
    return x >= std::max(0, width - SWITCH_AREA_WIDTH) && y <= SWITCH_AREA_BOTTOM;
}

std::string timeline_filter_hover_text(const FilterTile& tile, bool in_switch_area) {
    // A tile without a topic is "Alles"; its switch can show topics again but does not hide them,
    // hence the separate texts.
    const bool reset_all = !tile.topic;
    if (!in_switch_area) {
        return reset_all ? "Kachelfläche: Tevlo-News-Startseite öffnen; der kleine Schalter aktiviert alle Ressorts."
                         : "Kachelfläche: Ressortseite öffnen; der kleine Schalter steuert die Anzeige in Alles Neue.";
    }
    if (reset_all) {
        return tile.active
                   ? "Schalter: alle Ressorts sind bereits aktiv. Kachelfläche öffnet die Tevlo-News-Startseite."
                   : "Schalter: alle ausgeblendeten Ressorts wieder in Alles Neue anzeigen.";
    }
    return tile.active ? "Schalter: dieses Ressort aus Alles Neue ausblenden. Die Einträge bleiben gespeichert."
                       : "Schalter: dieses Ressort wieder in Alles Neue einblenden.";
}

std::string timeline_filter_start_tip(const FilterTile& tile) {
    return tile.topic ? "Kachelfläche öffnet die Ressortseite; der Schalter blendet dieses Ressort in Alles Neue "
                        "ein oder aus."
                      : "Kachelfläche öffnet die Tevlo-News-Startseite; der Schalter aktiviert alle "
                        "ausgeblendeten Ressorts wieder.";
}

}  // namespace tevlo::headlines
