/*
 * Keeps publication times of news entries as JSON payloads and as a lookup table. Payloads come
 * from a file or from the service; their items are reduced to known members and identified by a
 * key built from the kind and the naming texts. Merging joins a local and an online payload under
 * those keys, and pruning limits how many entries nobody holds any more. Broken input mostly
 * shrinks to an empty payload or a skipped item instead of an error.
 */
#include "news/known_entry_times.h"

#include "core/json_text.h"
#include "news/news_session.h"
#include "text/text.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <chrono>
#include <tuple>
#include <vector>

namespace tevlo::news {

using nlohmann::ordered_json;

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::array<std::string_view, 3> SERVICE_KINDS = {"jobs", "homes", "meetings"};

// Folded, so that "Article" and "article" select the same branch; cleaned items store the folded
// form.
std::string kind_of(const ordered_json& item) { return text::case_fold(text::_text_member(item, "kind")); }

bool is_service_kind(std::string_view kind) {
    return std::find(SERVICE_KINDS.begin(), SERVICE_KINDS.end(), kind) != SERVICE_KINDS.end();
}

// A parsed JSON object from the file, or nothing.
std::optional<ordered_json> read_object_file(const std::filesystem::path& path) {
    // A failed read, no text, invalid JSON and JSON that is not an object end in the same empty
    // result, so callers cannot tell them apart.
    std::optional<std::string> text;
    try {
        text = platform::read_whole_file(path);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    if (!text) {
        return std::nullopt;
    }
    std::string_view body = *text;
    if (body.starts_with(BYTE_ORDER_MARK)) {
        body.remove_prefix(BYTE_ORDER_MARK.size());
    }
    auto parsed = core::parse_json_bounded(body);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    return parsed;
}

// Replaces an "entries" member that is not an array by an empty one.
ordered_json with_entry_array(ordered_json payload) {
    // A missing member stays missing, and the other members are kept as they were read.
    if (const auto entries = payload.find("entries"); entries != payload.end() && !entries->is_array()) {
        *entries = ordered_json::array();
    }
    return payload;
}

}  // namespace

ordered_json empty_known_entry_time_payload() {
    return ordered_json{{"schema", 1}, {"entries", ordered_json::array()}};
}

// Works on raw and cleaned items alike. The category label takes no part, so two service items
// that differ only in it share a key. An unknown kind gives an empty key, which the cleaning below
// takes as a reason to reject the item.
LookupKey _known_entry_key_from_payload(const ordered_json& item) {
    const std::string kind = kind_of(item);
    if (kind == "article") {
        return _known_article_key(text::_text_member(item, "title"));
    }
    if (kind == "comment") {
        return _known_comment_key(text::_text_member(item, "author"), text::_text_member(item, "article_title"));
    }
    if (is_service_kind(kind)) {
        return _known_service_key(kind, text::_text_member(item, "title"));
    }
    return {};
}

// Builds a new item from the members named here instead of editing the old one, so unknown members
// do not reach the result. Nothing is returned without a usable time or a complete key.
std::optional<ordered_json> _sanitize_known_entry_payload(const ordered_json& item) {
    const text::DateTimePair time = text::_sanitize_known_time(item);
    if (time.iso.empty()) {
        return std::nullopt;
    }
    const LookupKey key = _known_entry_key_from_payload(item);
    // A single blank part is enough to reject: entries lacking a name could otherwise fall
    // together under one key.
    if (key.empty() || std::any_of(key.begin(), key.end(), [](const std::string& part) { return part.empty(); })) {
        return std::nullopt;
    }
    const std::string kind = kind_of(item);
    ordered_json clean = {{"kind", kind}, {"published_iso", time.iso}, {"published_text", time.text}};
    if (kind == "article") {
        clean["title"] = text::_text_member(item, "title");
    } else if (kind == "comment") {
        clean["author"] = text::_text_member(item, "author");
        clean["article_title"] = text::_text_member(item, "article_title");
    } else {
        // Only the service kinds get this far, because other kinds had an empty key above. The
        // label is optional and left out when blank.
        if (std::string label = text::_text_member(item, "category_label"); !label.empty()) {
            clean["category_label"] = std::move(label);
        }
        clean["title"] = text::_text_member(item, "title");
    }
    return clean;
}

KnownTimes parse_known_entry_times_payload(const ordered_json& payload) {
    KnownTimes known;
    if (!payload.is_object()) {
        return known;
    }
    const auto entries = payload.find("entries");
    if (entries == payload.end() || !entries->is_array()) {
        return known;
    }
    for (const auto& item : *entries) {
        if (!item.is_object()) {
            continue;
        }
        if (const auto clean = _sanitize_known_entry_payload(item)) {
            // The key is taken from the cleaned item, as in the merge. A later item with the same
            // key replaces an earlier one here.
            known[_known_entry_key_from_payload(*clean)] = {(*clean)["published_iso"].get<std::string>(),
                                                            (*clean)["published_text"].get<std::string>()};
        }
    }
    return known;
}

KnownTimes load_known_entry_times(const std::filesystem::path& path) {
    const auto payload = read_object_file(path);
    return payload ? parse_known_entry_times_payload(*payload) : KnownTimes{};
}

// Unlike the loader above, this keeps the payload as JSON with its items uncleaned; a file that
// cannot be used counts as an empty payload.
ordered_json read_known_entry_time_payload(const std::filesystem::path& path) {
    auto payload = read_object_file(path);
    return payload ? with_entry_array(std::move(*payload)) : empty_known_entry_time_payload();
}

ordered_json fetch_known_entry_time_payload(NewsSession& session) {
    net::HttpResponse response;
    try {
        response = session.get(session.site().KNOWN_ENTRY_TIMES_URL, "application/json",
                               session.timeouts().known_entry_times);
    } catch (const net::HttpError&) {
        // A request that fails with an HTTP exception gives an object without "entries", while an
        // error status or an unusable body gives the full empty payload. Callers can tell the two
        // apart by that; the parser and the merge accept both.
        return ordered_json::object();
    }
    if (response.status >= 400) {
        return empty_known_entry_time_payload();
    }
    auto parsed = core::parse_json_bounded(response.body);
    if (!parsed || !parsed->is_object()) {
        return empty_known_entry_time_payload();
    }
    return with_entry_array(std::move(*parsed));
}

KnownTimes _fetch_known_entry_times(NewsSession& session) {
    return parse_known_entry_times_payload(fetch_known_entry_time_payload(session));
}

// The local payload is read first and the first item of a key stays, so local times win over
// online ones. Only cleaned entries are taken over; the other members are written anew.
MergedKnownEntryTimes merge_known_entry_time_payloads(const ordered_json& local_payload,
                                                      const ordered_json& online_payload,
                                                      const std::string& generated_at, const std::string& app_version) {
    ordered_json merged = ordered_json::array();
    std::set<LookupKey> taken;
    std::set<LookupKey> local_keys;
    for (const ordered_json* payload : {&local_payload, &online_payload}) {
        if (!payload->is_object()) {
            continue;
        }
        const auto entries = payload->find("entries");
        if (entries == payload->end() || !entries->is_array()) {
            continue;
        }
        for (const auto& item : *entries) {
            if (!item.is_object()) {
                continue;
            }
            auto clean = _sanitize_known_entry_payload(item);
            if (!clean) {
                continue;
            }
            LookupKey key = _known_entry_key_from_payload(*clean);
            if (payload == &local_payload) {
                // Has to come before the insertion below, which moves the key away.
                local_keys.insert(key);
            }
            if (taken.insert(std::move(key)).second) {
                merged.push_back(std::move(*clean));
            }
        }
    }
    // Counts the keys only the online payload had. Local A, B and online B, C give 3 taken and 2
    // local keys, so 1 was added; repeats within a payload do not count, as both are sets.
    const int added = std::max(0, static_cast<int>(taken.size()) - static_cast<int>(local_keys.size()));
    return {ordered_json{{"schema", 1},
                         {"generated_at", generated_at},
                         {"app_version", app_version},
                         {"note", KNOWN_ENTRY_TIMES_NOTE},
                         {"entries", std::move(merged)}},
            added};
}

// Entries whose key is in `held` stay and do not use up `keep_others`; of the rest the newest
// stay. Returns how many were dropped, and leaves the payload untouched when that is 0.
std::size_t prune_known_entry_times(ordered_json& payload, const std::set<LookupKey>& held, std::size_t keep_others) {
    if (!payload.is_object()) {
        return 0;
    }
    const auto entries = payload.find("entries");
    if (entries == payload.end() || !entries->is_array()) {
        return 0;
    }
    struct Other {
        std::chrono::local_seconds time;
        std::size_t index;
    };
    std::vector<Other> others;
    for (std::size_t index = 0; index < entries->size(); ++index) {
        const ordered_json& item = (*entries)[index];
        if (item.is_object() && held.contains(_known_entry_key_from_payload(item))) {
            continue;
        }
        const auto time = item.is_object() ? text::read_local_datetime(text::_text_member(item, "published_iso")) : std::nullopt;
        // An item that is no object or has no readable time counts as the oldest possible and so
        // goes first. The index leads back to the item once the sorting has mixed up the order.
        others.push_back({time.value_or(std::chrono::local_seconds::min()), index});
    }
    if (others.size() <= keep_others) {
        return 0;
    }
    // Only the cut matters, not the order on either side of it. Of equal
    // times the earlier item stays, as it wins a merge too.
    const auto cut = others.begin() + static_cast<std::ptrdiff_t>(others.size() - keep_others);
    // The indexes are compared crosswise: at equal times the higher index sorts first and lands on
    // the dropped side. As indexes are unique, no two elements tie. With 5 others and 2 to keep
    // the cut is at 3; with none to keep it is the end, and the whole range is dropped.
    std::nth_element(others.begin(), cut, others.end(), [](const Other& left, const Other& right) {
        return std::tie(left.time, right.index) < std::tie(right.time, left.index);
    });
    std::vector<bool> dropped(entries->size(), false);
    for (auto other = others.begin(); other != cut; ++other) {
        dropped[other->index] = true;
    }
    ordered_json kept = ordered_json::array();
    kept.get_ref<ordered_json::array_t&>().reserve(entries->size() - (others.size() - keep_others));
    // Going through the entries by index keeps the survivors in their old order. Moving them out
    // is fine because the old array is replaced right after.
    for (std::size_t index = 0; index < entries->size(); ++index) {
        if (!dropped[index]) {
            kept.push_back(std::move((*entries)[index]));
        }
    }
    *entries = std::move(kept);
    return others.size() - keep_others;
}

}  // namespace tevlo::news
