#pragma once

#include "text/dates.h"
#include "news/records.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace tevlo::news {

class NewsSession;

// Known publication times by lookup key: ISO text and display text.
using KnownTimes = std::map<LookupKey, text::DateTimePair>;

inline constexpr std::string_view KNOWN_ENTRY_TIMES_NOTE =
    "Keine Tevlo-News-Links; Matching erfolgt ueber Kategorie, Titel und Autor.";

// The lookup key of one item of the file; empty for an unknown kind.
LookupKey _known_entry_key_from_payload(const nlohmann::ordered_json& item);
// The item as it is written back, or nothing when it has no usable time or key.
std::optional<nlohmann::ordered_json> _sanitize_known_entry_payload(const nlohmann::ordered_json& item);
// The lookup map of a parsed file; a later item beats an earlier one.
KnownTimes parse_known_entry_times_payload(const nlohmann::ordered_json& payload);

// The lookup map of the local file; empty when it is missing or unreadable.
KnownTimes load_known_entry_times(const std::filesystem::path& path);
// The local file for rewriting; the empty file when it is missing or unreadable.
nlohmann::ordered_json read_known_entry_time_payload(const std::filesystem::path& path);
// The file the maker publishes: an empty object when the request fails, the
// empty file when the answer is unusable.
nlohmann::ordered_json fetch_known_entry_time_payload(NewsSession& session);
KnownTimes _fetch_known_entry_times(NewsSession& session);

struct MergedKnownEntryTimes {
    nlohmann::ordered_json payload;
    // Items only the online payload had.
    int added = 0;
};

// The first item with a key wins, so the payload passed first takes precedence.
MergedKnownEntryTimes merge_known_entry_time_payloads(const nlohmann::ordered_json& local_payload,
                                                      const nlohmann::ordered_json& online_payload,
                                                      const std::string& generated_at, const std::string& app_version);

// Drops from the payload's "entries" every item but those whose key is in
// `held` and the `keep_others` newest others by publication time; items
// without a usable time or key count as the oldest. The rest keep their order.
// Returns how many items were dropped.
std::size_t prune_known_entry_times(nlohmann::ordered_json& payload, const std::set<LookupKey>& held,
                                    std::size_t keep_others);

// The empty file: schema 1 and no entries.
nlohmann::ordered_json empty_known_entry_time_payload();

}  // namespace tevlo::news
