#pragma once

// The archive of entries that left the site's current lists: its file, the cap
// on current and archived entries together, the restore at start and the two
// user commands, export and clear.

#include "core/user_prompts.h"
#include "news/records.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tevlo::persistence {

// Keys that decide at restore whether two entries are the same.
std::string _archive_article_key(const news::Article& article);
std::string _archive_comment_key(const news::RecentComment& comment);
std::string _archive_service_key(const news::ServiceEntry& entry);

// The later of published_iso and archived_iso as local time; an empty or
// unreadable value counts as the earliest time.
std::chrono::local_seconds _archive_sort_datetime(const news::Article& article);
std::chrono::local_seconds _archive_sort_datetime(const news::RecentComment& comment);
std::chrono::local_seconds _archive_sort_datetime(const news::ServiceEntry& entry);

// The archived entries of the file, all marked archived; empty lists when the
// file is missing or unusable (the latter logged).
news::EntryLists _load_archive_entries_from_file(const std::filesystem::path& path);

// Candidates in order whose key is not empty, not active and not seen before,
// each marked archived.
std::vector<news::Article> _dedupe_archived_articles(std::vector<news::Article> candidates,
                                                     const std::set<std::string>& active_keys);
std::vector<news::RecentComment> _dedupe_archived_comments(std::vector<news::RecentComment> candidates,
                                                           const std::set<std::string>& active_keys);
std::vector<news::ServiceEntry> _dedupe_archived_service_entries(std::vector<news::ServiceEntry> candidates,
                                                                 const std::set<std::string>& active_keys);

// Each settings list becomes its current entries followed by the archived
// entries it held and then those of the file, without duplicates and without
// entries that are current again. The caller saves the archive afterwards.
void restore_archive_entries(news::EntryLists& settings_lists, news::EntryLists from_file);

// Caps current and archived entries together at MAX_STORED_TIMELINE_ENTRY_COUNT
// by dropping the archived entries with the earliest sort times; current
// entries always stay. Returns the number removed.
std::size_t _enforce_archive_limit(news::EntryLists& lists);

std::size_t archived_entry_count(const news::EntryLists& lists);
// Removes every archived entry; returns their number.
std::size_t _remove_archived_entries_from_settings(news::EntryLists& lists);

// The file's content for the archived entries of the lists.
nlohmann::ordered_json archive_payload(const news::EntryLists& lists, const std::string& updated_iso);

// Applies the cap and writes the file; failures are logged, never thrown. An
// empty path (not yet resolved) does nothing.
void save_archive_file(const std::filesystem::path& path, news::EntryLists& lists, const std::string& updated_iso);

// The "Archiv exportieren" command: saves the archive, then copies its file to
// a place the user picks and puts that path on the clipboard.
void export_archive(const std::filesystem::path& path, news::EntryLists& lists, core::UserPrompts& dialogs,
                    std::chrono::local_seconds now);

// The "Archiv leeren" command: after the user agrees, removes every archived
// entry, saves the archive and refreshes the visual state.
void clear_archive(const std::filesystem::path& path, news::EntryLists& lists, core::UserPrompts& dialogs,
                   std::chrono::local_seconds now, const std::function<void()>& refresh_visual_state);

}  // namespace tevlo::persistence
