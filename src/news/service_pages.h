#pragma once

#include "news/front_page.h"
#include "news/known_entry_times.h"
#include "news/records.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::news {

class NewsSession;

// Lines at which the content of a service page ends: the boxes after it.
inline constexpr std::array<std::string_view, 7> SERVICE_STOP_LINES = {
    "Suche nach:", "Neueste Kommentare", "Tevloer Fotowettbewerb 2026", "Abonniere unseren Newsletter",
    "LEBEN UND ARBEITEN AUF DER INSEL", "Suche", "Veranstaltungen"};

struct ServiceEntriesResult {
    // Newest first.
    std::vector<ServiceEntry> entries;
    // Categories whose page could be loaded.
    std::set<std::string> categories_checked;
};

std::vector<std::string> _content_lines_from_html(std::string_view html);
bool _looks_like_service_date(std::string_view line);

struct ServiceBlock {
    std::string_view category;
    std::string_view category_label;
    std::string_view page_url;
    std::string_view date_line;
    std::vector<std::string> block_lines;
};
std::optional<ServiceEntry> _service_entry_from_block(const ServiceBlock& block);

std::vector<ServiceEntry> _parse_dated_service_entries(std::string_view html, std::string_view category,
                                                       std::string_view category_label, std::string_view page_url,
                                                       ParseLimit limit);
std::vector<ServiceEntry> _parse_announcement_entries(std::string_view html, std::string_view page_url,
                                                      ParseLimit limit);
void _apply_known_service_times(std::vector<ServiceEntry>& entries, const KnownTimes& known_times);

// Loads the jobs, homes and announcements pages in this order. A page that
// fails adds nothing and its category is not marked as checked.
ServiceEntriesResult _fetch_service_entries(ParseLimit limit, const KnownTimes* known_times, NewsSession& session);

}  // namespace tevlo::news
