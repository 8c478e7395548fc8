/*
 * Keeps the file of known entry times current in two passes that share one pattern: merge two
 * payloads, prune the result, write it atomically and log the outcome. The start pass merges the
 * download beneath the local payload and writes only when the file is new or items were added or
 * dropped; the other pass lays the times of the held lists over the file. In both, the payload
 * given first to the merge takes precedence. A failed write is logged as a warning and goes no
 * further.
 */
#include "persistence/entry_times_sync.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "core/json_text.h"
#include "news/known_entry_times.h"
#include "platform/atomic_file.h"

#include <cstddef>
#include <exception>
#include <set>

namespace tevlo::persistence {
namespace {

namespace fs = std::filesystem;
using core::get_logger;
using nlohmann::ordered_json;

// Throws what the atomic writer throws.
void write_payload(const fs::path& path, const ordered_json& payload) {
    platform::write_file_atomically(path, core::dump_indented(payload) + "\n");
}

// A payload without an "entries" array counts as 0, so a malformed download is treated like an
// empty one and never reaches the merge.
std::size_t entry_count(const ordered_json& payload) {
    if (!payload.is_object()) {
        return 0;
    }
    const auto entries = payload.find("entries");
    return entries != payload.end() && entries->is_array() ? entries->size() : 0;
}

// Builds the keys of the items that pruning must keep. Entries without a published time are
// included too, although current_items skips them, so a time the file already holds for such an
// entry is not lost to the bound.
std::set<news::LookupKey> held_keys(const news::EntryLists& lists) {
    std::set<news::LookupKey> keys;
    for (const news::Article& article : lists.articles) {
        keys.insert(news::_known_article_key(article.title));
    }
    for (const news::ServiceEntry& entry : lists.service_entries) {
        keys.insert(news::_known_service_key(entry.category, entry.title));
    }
    for (const news::RecentComment& comment : lists.comments) {
        keys.insert(news::_known_comment_key(comment.author, comment.article_title));
    }
    return keys;
}

// Cuts the merged file to the bound and says so in the log once it is written.
struct Pruned {
    std::size_t dropped = 0;

    void log(const fs::path& path) const {
        if (dropped > 0) {
            get_logger().info("Zeitdaten-Datei gekuerzt | pfad=%s | verworfen=%s | grenze=%s", path, dropped,
                              core::MAX_OTHER_ENTRY_TIMES);
        }
    }
};

// Cuts the payload in place, so it has to run after the merge and before the write. The held items
// do not count towards the bound.
Pruned prune(ordered_json& payload, const news::EntryLists& lists) {
    return {news::prune_known_entry_times(payload, held_keys(lists), core::MAX_OTHER_ENTRY_TIMES)};
}

// An entry without a published time yields no item, so the merge has nothing to set against the
// one the file may hold.
ordered_json current_items(const news::EntryLists& lists) {
    ordered_json items = ordered_json::array();
    for (const news::Article& article : lists.articles) {
        if (!article.published_iso.empty()) {
            ordered_json item = _entry_times_base_payload("article", article.published_iso, article.published_text);
            item["title"] = article.title;
            items.push_back(std::move(item));
        }
    }
    for (const news::ServiceEntry& entry : lists.service_entries) {
        if (!entry.published_iso.empty()) {
            ordered_json item = _entry_times_base_payload(entry.category, entry.published_iso, entry.published_text);
            item["category_label"] = entry.category_label;
            item["title"] = entry.title;
            items.push_back(std::move(item));
        }
    }
    // Comments have no display text of their own; sanitising fills it in.
    for (const news::RecentComment& comment : lists.comments) {
        if (!comment.published_iso.empty()) {
            ordered_json item = _entry_times_base_payload("comment", comment.published_iso, "");
            item["author"] = comment.author;
            item["article_title"] = comment.article_title;
            items.push_back(std::move(item));
        }
    }
    return items;
}

}  // namespace

ordered_json _entry_times_base_payload(const std::string& kind, const std::string& published_iso,
                                       const std::string& published_text) {
    ordered_json item = ordered_json::object();
    item["kind"] = kind;
    item["published_iso"] = published_iso;
    item["published_text"] = published_text;
    return item;
}

void sync_entry_times_at_start(const fs::path& path, news::NewsSession& session, const news::EntryLists& lists,
                               const std::string& now_text) {
    std::error_code ignored;
    const bool existed = fs::exists(path, ignored);
    ordered_json online;
    try {
        online = news::fetch_known_entry_time_payload(session);
    } catch (const std::exception& error) {
        get_logger().info("Zeitdaten-Abgleich uebersprungen | grund=online_nicht_ladbar | fehler=%s", error.what());
        return;
    }
    // Returning here also skips the pruning, so a local file over the bound stays as it is until a
    // later pass writes it.
    if (entry_count(online) == 0) {
        get_logger().info("Zeitdaten-Abgleich uebersprungen | grund=online_leer");
        return;
    }
    const ordered_json local =
        existed ? news::read_known_entry_time_payload(path) : news::empty_known_entry_time_payload();
    news::MergedKnownEntryTimes merged =
        news::merge_known_entry_time_payloads(local, online, now_text, std::string(core::APP_VERSION));
    const Pruned pruned = prune(merged.payload, lists);
    if (!existed) {
        try {
            write_payload(path, merged.payload);
            get_logger().info("Zeitdaten-Datei aus Online-Datei angelegt | pfad=%s | eintraege=%s", path,
                              entry_count(merged.payload));
            pruned.log(path);
        } catch (const std::exception& error) {
            get_logger().warning("Zeitdaten-Datei konnte nicht angelegt werden | pfad=%s | fehler=%s", path,
                                 error.what());
        }
        return;
    }
    // Nothing added does not yet mean nothing to write: with added = 0 and dropped = 3 the zero is
    // logged, the file is still rewritten to apply the cut, and the cut is logged after it. With
    // both at 0 the file is not touched.
    if (merged.added <= 0) {
        get_logger().info("Zeitdaten-Abgleich abgeschlossen | pfad=%s | neue_online_eintraege=0", path);
        if (pruned.dropped == 0) {
            return;
        }
    }
    try {
        write_payload(path, merged.payload);
        if (merged.added > 0) {
            get_logger().info("Zeitdaten-Datei mit Online-Eintraegen ergaenzt | pfad=%s | neue_online_eintraege=%s",
                              path, merged.added);
        }
        pruned.log(path);
    } catch (const std::exception& error) {
        get_logger().warning("Zeitdaten-Datei konnte nicht ergaenzt werden | pfad=%s | fehler=%s", path,
                             error.what());
    }
}

void write_local_entry_times(const fs::path& path, const news::EntryLists& lists, const std::string& now_text) {
    ordered_json current = ordered_json::object();
    current["schema"] = 1;
    current["generated_at"] = now_text;
    current["app_version"] = core::APP_VERSION;
    current["note"] = news::KNOWN_ENTRY_TIMES_NOTE;
    current["entries"] = current_items(lists);
    // Taken before the merge, so the log reports the items built from the lists, not the size of
    // the file: five held entries of which two lack a time give 3, however many older items are
    // merged in.
    const std::size_t built = current["entries"].size();

    // The write replaces the whole file, so its old items are read back first; otherwise the times
    // of entries no longer held would vanish.
    const ordered_json existing = news::read_known_entry_time_payload(path);
    // The file comes second here, unlike at start, so the times from the lists win over it.
    news::MergedKnownEntryTimes merged =
        news::merge_known_entry_time_payloads(current, existing, now_text, std::string(core::APP_VERSION));
    const Pruned pruned = prune(merged.payload, lists);
    try {
        write_payload(path, merged.payload);
        get_logger().info("Lokale Zeitdaten-Datei geschrieben | pfad=%s | eintraege=%s", path, built);
        pruned.log(path);
    } catch (const std::exception& error) {
        get_logger().warning("Lokale Zeitdaten-Datei konnte nicht geschrieben werden | pfad=%s | fehler=%s", path,
                             error.what());
    }
}

}  // namespace tevlo::persistence
