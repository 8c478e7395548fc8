#pragma once

// The two writers of the local known-entry-times file: the top-up from the
// maker's published file at start, and the record of the held entries' times
// after every successful check.

#include "news/records.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace tevlo::news {
class NewsSession;
}

namespace tevlo::persistence {

// The first three members of an item of the file.
nlohmann::ordered_json _entry_times_base_payload(const std::string& kind, const std::string& published_iso,
                                                 const std::string& published_text);

// Every write keeps the items of the held entries, current and archived, and
// of the others only the core::MAX_OTHER_ENTRY_TIMES newest, so the file read
// by every check stays small however long the program runs.

// Seeds the local file from the published one, or adds the published items it
// lacks; local times win. A file holding more than the bound is written anew
// even when nothing was added. A failed download leaves the file untouched.
// `now_text` is the local time to the second. Never throws.
void sync_entry_times_at_start(const std::filesystem::path& path, news::NewsSession& session,
                               const news::EntryLists& lists, const std::string& now_text);

// Records the times of all held entries over those the file held. Never throws.
void write_local_entry_times(const std::filesystem::path& path, const news::EntryLists& lists,
                             const std::string& now_text);

}  // namespace tevlo::persistence
