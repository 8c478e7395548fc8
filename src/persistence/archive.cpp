/*
 * Keeps archived timeline entries in a JSON file beside the settings lists, where an `archived`
 * flag separates them from current ones. Loading yields entries from the file, and
 * `restore_archive_entries` merges them into the settings lists, dropping duplicates by key.
 * Saving first trims the oldest archived entries so that current and archived ones together fit
 * the limit, then writes the archived part. Export and clearing both go through that same save,
 * and talk to the user through `UserPrompts`. Current entries are never removed here.
 */
#include "persistence/archive.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "core/json_text.h"
#include "text/dates.h"
#include "text/text.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <numeric>
#include <string_view>
#include <system_error>
#include <utility>

namespace tevlo::persistence {
namespace {

namespace chrono = std::chrono;
namespace fs = std::filesystem;
using core::get_logger;
using news::Article;
using news::EntryLists;
using news::RecentComment;
using news::ServiceEntry;
using nlohmann::ordered_json;

// The later of the two times counts: published on 5 January and archived on 1 February sorts as 1
// February. A time that cannot be read becomes the earliest possible value, so an entry with
// neither sorts as the oldest and is the first to go when space runs out.
chrono::local_seconds sort_time_of(std::string_view published_iso, std::string_view archived_iso) {
    constexpr chrono::local_seconds earliest = chrono::local_seconds::min();
    return std::max(text::read_local_datetime(published_iso).value_or(earliest),
                    text::read_local_datetime(archived_iso).value_or(earliest));
}

// "tevlo-news-watcher-archiv-YYYYMMDD-HHMMSS.json": the local time without separators.
std::string export_file_name(chrono::local_seconds moment) {
    std::string stamp = text::format_iso_second(moment);
    // The date's dashes must go before the `T` becomes one, or the dash between date and time
    // would be erased as well. "2024-03-09T14:05:30" becomes "20240309T140530" and then
    // "20240309-140530".
    std::erase_if(stamp, [](char c) { return c == '-' || c == ':'; });
    std::replace(stamp.begin(), stamp.end(), 'T', '-');
    return "tevlo-news-watcher-archiv-" + stamp + ".json";
}

// UTF-8 on every platform; path::string() would use the Windows code page.
std::string path_text(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The parser's own account of why the text is not usable JSON.
std::string json_error_text(const std::string& text) {
    try {
        // Parsed a second time only for the exception's message. When this parse succeeds, the
        // text is valid JSON and the bounded parser must have refused it for its depth.
        [[maybe_unused]] const ordered_json parsed = ordered_json::parse(text);
    } catch (const ordered_json::exception& error) {
        return error.what();
    }
    return "JSON zu tief verschachtelt";
}

template <class Entry>
void append_archived(std::vector<Entry>& out, const ordered_json& payload, const char* member) {
    const auto found = payload.find(member);
    // A missing member simply adds nothing, so a file with only some of the lists still loads.
    if (found == payload.end()) {
        return;
    }
    for (Entry& entry : news::records_from_array<Entry>(*found)) {
        // Being in the archive file decides the flag, whatever the record itself says.
        entry.archived = true;
        out.push_back(std::move(entry));
    }
}

// Keeps the first candidate for each key in the given order and drops those whose key is empty or
// belongs to a current entry. The survivors are marked as archived.
template <class Entry, class KeyOf>
std::vector<Entry> dedupe(std::vector<Entry> candidates, const std::set<std::string>& active_keys, KeyOf key_of) {
    std::vector<Entry> kept;
    std::set<std::string> seen;
    for (Entry& candidate : candidates) {
        std::string key = key_of(candidate);
        // The insertion has to come last: it moves the key away, and the two tests before it still
        // need the text.
        if (key.empty() || active_keys.contains(key) || !seen.insert(std::move(key)).second) {
            continue;
        }
        candidate.archived = true;
        kept.push_back(std::move(candidate));
    }
    return kept;
}

// Rebuilds one list as its current entries in their old order, followed by the archived ones
// without duplicates. `key_of` must build the same key that `dedupe_archived` uses, or an entry
// could end up both current and archived.
template <class Entry, class KeyOf, class Dedupe>
void restore_list(std::vector<Entry>& list, std::vector<Entry> from_file, KeyOf key_of, Dedupe dedupe_archived) {
    std::vector<Entry> current;
    std::vector<Entry> candidates;
    // Every entry is moved out here, so `list` holds only emptied entries until it is assigned
    // anew at the end.
    for (Entry& entry : list) {
        (entry.archived ? candidates : current).push_back(std::move(entry));
    }
    std::set<std::string> active_keys;
    for (const Entry& entry : current) {
        active_keys.insert(key_of(entry));
    }
    // The file's entries go behind the archived ones already in the settings, so on equal keys the
    // settings' copy wins.
    candidates.insert(candidates.end(), std::make_move_iterator(from_file.begin()),
                      std::make_move_iterator(from_file.end()));
    std::vector<Entry> kept = dedupe_archived(std::move(candidates), active_keys);
    current.insert(current.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    list = std::move(current);
}

template <class Entry>
ordered_json archived_maps(const std::vector<Entry>& list) {
    return news::maps_of(list, [](const Entry& entry) { return entry.archived; });
}

template <class Entry>
std::size_t archived_in(const std::vector<Entry>& list) {
    return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const Entry& e) { return e.archived; }));
}

}  // namespace

// Without a URL the title identifies the article, regardless of case. With neither, the key is
// empty and deduplication drops the entry.
std::string _archive_article_key(const Article& article) {
    return article.url.empty() ? text::case_fold(article.title) : article.url;
}

std::string _archive_comment_key(const RecentComment& comment) {
    if (!comment.comment_id.empty()) {
        return comment.comment_id;
    }
    if (!comment.comment_url.empty()) {
        return comment.comment_url;
    }
    // The last resort joins three fields with bars, so this key is never empty. Comments lacking
    // all of these fields share the key "||", and only the first of them survives deduplication.
    return text::case_fold(comment.author) + "|" + text::case_fold(comment.article_title) + "|" + comment.article_url;
}

std::string _archive_service_key(const ServiceEntry& entry) {
    if (!entry.entry_id.empty()) {
        return entry.entry_id;
    }
    // As with comments, the joined form is never empty, even when each field is.
    return entry.category + "|" + text::case_fold(entry.title) + "|" + entry.url;
}

chrono::local_seconds _archive_sort_datetime(const Article& article) {
    return sort_time_of(article.published_iso, article.archived_iso);
}
chrono::local_seconds _archive_sort_datetime(const RecentComment& comment) {
    return sort_time_of(comment.published_iso, comment.archived_iso);
}
chrono::local_seconds _archive_sort_datetime(const ServiceEntry& entry) {
    return sort_time_of(entry.published_iso, entry.archived_iso);
}

// Gives back empty lists when the file yields no text, cannot be parsed or has no object at its
// top level. Only read and parse failures are logged.
EntryLists _load_archive_entries_from_file(const fs::path& path) {
    EntryLists lists;
    std::optional<ordered_json> payload;
    try {
        const std::optional<std::string> text = platform::read_whole_file(path);
        if (!text) {
            return lists;
        }
        payload = core::parse_json_bounded(*text);
        if (!payload) {
            get_logger().warning("Archivdatei konnte nicht gelesen werden | fehler=%s", json_error_text(*text));
            return lists;
        }
    } catch (const std::exception& error) {
        get_logger().warning("Archivdatei konnte nicht gelesen werden | fehler=%s", error.what());
        return lists;
    }
    if (!payload->is_object()) {
        return lists;
    }
    append_archived(lists.articles, *payload, "articles");
    append_archived(lists.comments, *payload, "comments");
    append_archived(lists.service_entries, *payload, "service_entries");
    return lists;
}

std::vector<Article> _dedupe_archived_articles(std::vector<Article> candidates,
                                               const std::set<std::string>& active_keys) {
    return dedupe(std::move(candidates), active_keys, _archive_article_key);
}
std::vector<RecentComment> _dedupe_archived_comments(std::vector<RecentComment> candidates,
                                                     const std::set<std::string>& active_keys) {
    return dedupe(std::move(candidates), active_keys, _archive_comment_key);
}
std::vector<ServiceEntry> _dedupe_archived_service_entries(std::vector<ServiceEntry> candidates,
                                                           const std::set<std::string>& active_keys) {
    return dedupe(std::move(candidates), active_keys, _archive_service_key);
}

// Current entries win over archived ones with the same key, so an article that is current in the
// settings does not come back from the file as an archived copy.
void restore_archive_entries(EntryLists& settings_lists, EntryLists from_file) {
    restore_list(settings_lists.articles, std::move(from_file.articles), _archive_article_key,
                 _dedupe_archived_articles);
    restore_list(settings_lists.comments, std::move(from_file.comments), _archive_comment_key,
                 _dedupe_archived_comments);
    restore_list(settings_lists.service_entries, std::move(from_file.service_entries), _archive_service_key,
                 _dedupe_archived_service_entries);
}

// Trims archived entries, oldest first, until they fit beside the current ones, and returns how
// many went. With a limit of 10, 7 current and 5 archived entries, the allowance is 3 and the two
// oldest archived entries are removed.
std::size_t _enforce_archive_limit(EntryLists& lists) {
    // Archived entries are numbered in this walking order, which breaks ties.
    std::size_t current = 0;
    std::vector<chrono::local_seconds> sort_times;
    const auto walk = [&](const auto& list) {
        for (const auto& entry : list) {
            if (entry.archived) {
                sort_times.push_back(_archive_sort_datetime(entry));
            } else {
                ++current;
            }
        }
    };
    walk(lists.articles);
    walk(lists.service_entries);
    walk(lists.comments);

    const auto max_total = static_cast<std::size_t>(core::MAX_STORED_TIMELINE_ENTRY_COUNT);
    // The comparison guards the unsigned subtraction: with more current entries than the limit it
    // would wrap to a huge allowance. Here the allowance becomes 0 and the whole archive goes,
    // while the current entries stay.
    const std::size_t allowance = current >= max_total ? 0 : max_total - current;
    if (sort_times.size() <= allowance) {
        return 0;
    }
    std::vector<std::size_t> order(sort_times.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts the numbers, not the entries, newest first, so the lists keep their own order. Being
    // stable, it favours the earlier number on equal times: articles before service entries before
    // comments.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sort_times[a] > sort_times[b]; });
    std::vector<bool> keep(sort_times.size(), false);
    for (std::size_t i = 0; i < allowance; ++i) {
        keep[order[i]] = true;
    }
    std::size_t number = 0;
    // remove_if visits the elements in order, once each, so the numbers match the walk.
    const auto prune = [&](auto& list) {
        // The counter advances only for archived entries, because `&&` skips the right side for
        // current ones. That matches `sort_times`, which holds archived entries alone.
        std::erase_if(list, [&](const auto& entry) { return entry.archived && !keep[number++]; });
    };
    // The same order of lists as in the walk above; any other would apply the keep marks to the
    // wrong entries.
    prune(lists.articles);
    prune(lists.service_entries);
    prune(lists.comments);

    const std::size_t removed = sort_times.size() - allowance;
    get_logger().info("Archivgrenze angewendet | max_gesamt=%s | aktuell=%s | archiv_max=%s | entfernt=%s",
                      max_total, current, allowance, removed);
    return removed;
}

std::size_t archived_entry_count(const EntryLists& lists) {
    return archived_in(lists.articles) + archived_in(lists.comments) + archived_in(lists.service_entries);
}

std::size_t _remove_archived_entries_from_settings(EntryLists& lists) {
    const auto archived = [](const auto& entry) { return entry.archived; };
    return std::erase_if(lists.articles, archived) + std::erase_if(lists.comments, archived) +
           std::erase_if(lists.service_entries, archived);
}

// Members are written in the order they are added here. Loading reads back only the three arrays,
// so their names must match those in `_load_archive_entries_from_file`.
ordered_json archive_payload(const EntryLists& lists, const std::string& updated_iso) {
    ordered_json payload = ordered_json::object();
    payload["version"] = 1;
    payload["updated_iso"] = updated_iso;
    payload["max_total_entries"] = core::MAX_STORED_TIMELINE_ENTRY_COUNT;
    payload["articles"] = archived_maps(lists.articles);
    payload["comments"] = archived_maps(lists.comments);
    payload["service_entries"] = archived_maps(lists.service_entries);
    return payload;
}

// Changes `lists` as well as the file: the trim happens in place, so memory and file hold the same
// archive. An empty path returns before the trim and leaves the lists alone. A failed write is
// logged and not reported to the caller.
void save_archive_file(const fs::path& path, EntryLists& lists, const std::string& updated_iso) {
    if (path.empty()) {
        return;
    }
    _enforce_archive_limit(lists);
    const std::string text = core::dump_indented(archive_payload(lists, updated_iso));
    try {
        if (path.has_parent_path()) {
            fs::create_directories(path.parent_path());
        }
        platform::write_file_atomically(path, text);
    } catch (const std::exception& error) {
        get_logger().warning("Archivdatei konnte nicht geschrieben werden | fehler=%s", error.what());
    }
}

void export_archive(const fs::path& path, EntryLists& lists, core::UserPrompts& dialogs, chrono::local_seconds now) {
    // Saving first brings the file up to date, since the export copies the file and not the lists.
    // It may also trim `lists`, which is why the entries are counted only afterwards.
    save_archive_file(path, lists, text::format_iso_second(now));
    std::error_code ignored;
    // With the error code, a failing check counts as a missing file and does not throw.
    if (archived_entry_count(lists) == 0 || !fs::exists(path, ignored)) {
        dialogs.show_info("Das Archiv ist leer.");
        get_logger().info("Archivexport uebersprungen | grund=leer");
        return;
    }
    const std::optional<fs::path> destination = dialogs.ask_save_path("Archiv exportieren", export_file_name(now));
    if (!destination) {
        get_logger().info("Archivexport abgebrochen | grund=anwender");
        return;
    }
    const std::string destination_text = path_text(*destination);
    try {
        // If the user picks the archive file itself there is nothing to copy, and only its path
        // goes to the clipboard. The weak form also accepts a destination that does not exist yet.
        if (fs::weakly_canonical(*destination) != fs::weakly_canonical(path)) {
            // Through the atomic writer, so a crash never leaves half an export.
            const std::optional<std::string> bytes = platform::read_whole_file(path);
            if (!bytes) {
                // Thrown into the handler below, so a vanished file gets the same log line and
                // error dialog as a failed copy.
                throw fs::filesystem_error("Archivdatei fehlt", path,
                                           std::make_error_code(std::errc::no_such_file_or_directory));
            }
            platform::write_file_atomically(*destination, *bytes, platform::FileAccess::usual);
            // The export takes over the archive's modification time. This must follow the write,
            // which would set a new one.
            fs::last_write_time(*destination, fs::last_write_time(path));
        }
        dialogs.copy_to_clipboard(destination_text);
    } catch (const std::exception& error) {
        get_logger().warning("Archivexport fehlgeschlagen | ziel=%s | fehler=%s", destination_text, error.what());
        dialogs.show_error(std::string("Das Archiv konnte nicht exportiert werden.\n\n") + error.what());
        return;
    }
    get_logger().info("Archiv exportiert | ziel=%s | eintraege=%s", destination_text, archived_entry_count(lists));
    dialogs.show_info("Archiv exportiert:\n" + destination_text + "\n\nDer Pfad wurde in die Zwischenablage kopiert.");
}

// Deletes the archived entries from the lists and the file, after the user agrees. An empty
// archive or a refusal leaves both untouched.
void clear_archive(const fs::path& path, EntryLists& lists, core::UserPrompts& dialogs, chrono::local_seconds now,
                   const std::function<void()>& refresh_visual_state) {
    const std::size_t archive_count = archived_entry_count(lists);
    if (archive_count == 0) {
        dialogs.show_info("Das Archiv ist bereits leer.");
        get_logger().info("Archiv leeren uebersprungen | grund=leer");
        return;
    }
    const bool confirmed = dialogs.ask_yes_no(
        "Sollen " + std::to_string(archive_count) +
        " archivierte Einträge gelöscht werden?\n\nAktuelle Einträge bleiben erhalten. Diese Aktion löscht nur das "
        "lokale Archiv.");
    if (!confirmed) {
        get_logger().info("Archiv leeren abgebrochen | eintraege=%s", archive_count);
        return;
    }
    const std::size_t removed_count = _remove_archived_entries_from_settings(lists);
    // The file is rewritten from the emptied lists; if it kept its entries, the next restore would
    // bring them back.
    save_archive_file(path, lists, text::format_iso_second(now));
    get_logger().info("Archiv geleert | eintraege=%s", removed_count);
    // The callback is optional, and calling an empty `std::function` would throw. It runs after
    // the removal, so a refresh sees the lists without the archive.
    if (refresh_visual_state) {
        refresh_visual_state();
    }
    dialogs.show_info("Archiv geleert: " + std::to_string(removed_count) + " Einträge gelöscht.");
}

}  // namespace tevlo::persistence
