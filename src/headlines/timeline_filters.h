#pragma once

// The six filter tiles above the timeline: "Alles" and one per topic, each
// with its counts, a switch that shows or hides the topic and an address
// that a click on the rest of the tile opens. Plain data; the window draws it.

#include "core/app_metadata.h"
#include "core/states.h"
#include "news/records.h"

#include <optional>
#include <string>
#include <vector>

namespace tevlo::headlines {

using core::TopicSet;

struct FilterTile {
    std::string label;
    // Empty for "Alles", whose switch shows every hidden topic again.
    std::optional<core::Topic> topic;
    std::string address;
    std::string colour;
    bool active = true;
    std::string count_text;
    // Inactive topic tiles are crossed out; "Alles" never is.
    bool shows_cross = false;

    bool operator==(const FilterTile&) const = default;
};

// "Alles", "Artikel", "Jobs", "Wohnungen", "Sitzungen", "Kommentare", in this
// order. Counts cover archived entries too; a hidden topic counts 0.
std::vector<FilterTile> timeline_filter_tiles(const news::EntryLists& lists, const TopicSet& active_topics,
                                              const core::SiteAddresses& site);

std::string _timeline_filter_count_text(int unread_count, int read_count);

// The address of the first stored comment that has one (its comment address,
// else its article's), archived comments included; else `news_website`.
std::string _first_comment_url(const news::EntryLists& lists, const std::string& news_website);

// The switch area is the top 35 pixels of the rightmost 52, a little larger
// than the drawn switch so it is easy to hit.
bool _timeline_filter_switch_hit(int x, int y, int width);

// What a click at the pointer would do.
std::string timeline_filter_hover_text(const FilterTile& tile, bool in_switch_area);

// The hover text before the pointer has moved over the tile.
std::string timeline_filter_start_tip(const FilterTile& tile);

}  // namespace tevlo::headlines
