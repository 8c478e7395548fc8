/*
 * Turns stored articles, service entries and comments into one sorted timeline, and supplies the
 * counts, status texts, search, links and read marks that go with it. _all_timeline_entries
 * collects and sorts; headlines_view then searches, limits and titles the result. Each timeline
 * entry copies its display fields but also keeps a pointer to its record in EntryLists, and
 * opening goes through that pointer to set the read flag. The lists must therefore outlive the
 * entries and must not move their records meanwhile, and a view built earlier still shows the old
 * read state.
 */
#include "headlines/timeline_model.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "text/dates.h"
#include "text/text.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <type_traits>

namespace tevlo::headlines {

namespace chrono = std::chrono;
using news::Article;
using news::EntryLists;
using news::RecentComment;
using news::ServiceEntry;

namespace {

constexpr std::string_view SORT_NOTE = "Sortierung: aktuelle zuerst, Archiv hinten";

// Limits count characters, not bytes. Ill-formed bytes read as U+FFFD.
std::u32string decode_utf8(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        std::size_t length = 1;
        char32_t code = lead;
        // The lead byte gives the sequence length and the first payload bits. Example: "ü" is C3
        // BC; C3 leaves 3, and the loop below makes (3 << 6) | 0x3C = 0xFC.
        if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            code = lead & 0x07U;
        } else if (lead >= 0xE0) {
            length = 3;
            code = lead & 0x0FU;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            code = lead & 0x1FU;
        } else if (lead >= 0x80) {
            // Bytes 80 to C1 cannot start a character: they are continuation bytes or leads of
            // overlong forms. Length 0 marks them invalid.
            length = 0;
        }
        // The length test comes before the loop, so a sequence cut off at the end of the text is
        // never read past its end. Leads from F5 up fell into the three-byte branch above and are
        // turned away here.
        bool valid = length > 0 && pos + length <= text.size() && lead < 0xF5;
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[pos + i]);
            valid = (next & 0xC0U) == 0x80U;
            code = (code << 6U) | (next & 0x3FU);
        }
        // Only one byte is skipped after a failure, so decoding can pick up again at the next
        // byte, which may start a valid character.
        if (!valid) {
            result.push_back(U'\uFFFD');
            ++pos;
            continue;
        }
        result.push_back(code);
        pos += length;
    }
    return result;
}

// The way back from decode_utf8, with one to four bytes by size of the code. Example: 0xFC gives
// C3 (0xC0 | 3) and BC (0x80 | 0x3C).
std::string encode_utf8(std::u32string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char32_t code : text) {
        if (code < 0x80) {
            result.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            result.push_back(static_cast<char>(0xC0U | (code >> 6U)));
            result.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
        } else if (code < 0x10000) {
            result.push_back(static_cast<char>(0xE0U | (code >> 12U)));
            result.push_back(static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)));
            result.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
        } else {
            result.push_back(static_cast<char>(0xF0U | (code >> 18U)));
            result.push_back(static_cast<char>(0x80U | ((code >> 12U) & 0x3FU)));
            result.push_back(static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)));
            result.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
        }
    }
    return result;
}

// A service entry is visible when its category is an active topic and it is
// not a meeting room notice.
bool service_entry_visible(const ServiceEntry& entry, const TopicSet& active_topics) {
    // An unknown category name yields no topic, and such an entry stays out of both the timeline
    // and the service counts.
    const auto topic = core::topic_named(entry.category);
    return topic && active_topics.contains(*topic) && !news::is_spurious_meeting_entry(entry);
}

// Looks at the read flag alone, so archived records are counted as well.
template <class Record>
int count_read_state(const std::vector<Record>& records, bool read) {
    return static_cast<int>(std::ranges::count_if(records, [read](const Record& r) { return r.read == read; }));
}

// Common base of the four service counts. `belongs` narrows the entries to a category; visibility
// is checked here, so no caller can count entries of a hidden topic.
int service_count(const EntryLists& lists, const TopicSet& active_topics, bool read,
                  const std::function<bool(const ServiceEntry&)>& belongs) {
    return static_cast<int>(std::ranges::count_if(lists.service_entries, [&](const ServiceEntry& entry) {
        return entry.read == read && belongs(entry) && service_entry_visible(entry, active_topics);
    }));
}

// Result is empty when the comment has neither address.
std::string comment_url(const RecentComment& comment) {
    return comment.comment_url.empty() ? comment.article_url : comment.comment_url;
}

// Takes the article by non-const reference because `source` keeps its address for later changes. A
// missing summary is replaced by a fixed sentence, which the search then sees too.
TimelineEntry article_entry(Article& article) {
    return {.kind = "news",
            .label = "Artikel",
            .title = article.title,
            .summary = _timeline_preview_text(article.summary.empty() ? "Artikel auf der Startseite."
                                                                      : std::string_view(article.summary)),
            .url = article.url,
            .read = article.read,
            .archived = article.archived,
            .published_iso = article.published_iso,
            .published_text = article.published_text,
            .source = &article};
}

// The category itself serves as the kind, while articles and comments use fixed names.
TimelineEntry service_entry(ServiceEntry& entry) {
    const std::string summary =
        entry.summary.empty() ? "Eintrag unter " + entry.category_label + "." : entry.summary;
    return {.kind = entry.category,
            .label = entry.category_label,
            .title = entry.title,
            .summary = _timeline_preview_text(summary),
            .url = entry.url,
            .read = entry.read,
            .archived = entry.archived,
            .published_iso = entry.published_iso,
            .published_text = entry.published_text,
            .source = &entry};
}

// Comments carry no date text here, so one whose ISO date cannot be read is displayed as "Ohne
// Datumsangabe" by _entry_timestamp_text.
TimelineEntry comment_entry(RecentComment& comment) {
    return {.kind = "comments",
            .label = "Kommentar",
            .title = comment.author + " zu " + comment.article_title,
            .summary = _timeline_preview_text("Direkt zum Kommentar."),
            .url = comment_url(comment),
            .read = comment.read,
            .archived = comment.archived,
            .published_iso = comment.published_iso,
            .published_text = {},
            .source = &comment};
}

// The one place in this file that calls actions.open_url. Going through here ensures that text
// which is not a web address is logged instead of being handed on.
void open_web_address(const std::string& url, TimelineActions& actions) {
    if (!text::is_web_address(url)) {
        core::get_logger().warning("Adresse nicht geoeffnet: kein Web-Link | url=%s", url);
        return;
    }
    actions.open_url(url);
}

template <class Record>
bool set_read_state(std::vector<Record>& records, bool read) {
    bool changed = false;
    for (Record& record : records) {
        // The comparison has to come before the assignment. They are separate statements so that
        // the short circuit of || skips only the comparison and the flag is still set on all
        // records.
        changed = changed || record.read != read;
        record.read = read;
    }
    return changed;
}

std::string joined(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string result;
    for (const std::string& piece : pieces) {
        // Compares addresses, not contents, to find the first piece; a later piece with the same
        // text still gets its separator.
        if (&piece != &pieces.front()) {
            result += separator;
        }
        result += piece;
    }
    return result;
}

}  // namespace

// Articles and comments are switched as whole lists by their topic, whereas service entries are
// tested one by one because the list mixes several topics. Without include_archived, archived
// records are left out before sorting.
std::vector<TimelineEntry> _all_timeline_entries(EntryLists& lists, const TopicSet& active_topics,
                                                 bool include_archived) {
    std::vector<TimelineEntry> entries;
    if (_timeline_topic_active(active_topics, core::Topic::news)) {
        for (Article& article : lists.articles) {
            if (include_archived || !article.archived) {
                entries.push_back(article_entry(article));
            }
        }
    }
    for (ServiceEntry& entry : lists.service_entries) {
        if (service_entry_visible(entry, active_topics) && (include_archived || !entry.archived)) {
            entries.push_back(service_entry(entry));
        }
    }
    if (_timeline_topic_active(active_topics, core::Topic::comments)) {
        for (RecentComment& comment : lists.comments) {
            if (include_archived || !comment.archived) {
                entries.push_back(comment_entry(comment));
            }
        }
    }

    // One stable sort by (archived, read, newest first) equals the three
    // stable passes; ties keep collection order.
    std::vector<std::pair<chrono::local_seconds, TimelineEntry>> keyed;
    keyed.reserve(entries.size());
    for (TimelineEntry& entry : entries) {
        // The date is parsed once per entry rather than in each comparison. Reading published_iso
        // next to std::move(entry) is fine: the move is only a cast here, and the entry is emptied
        // when the pair is built.
        keyed.emplace_back(_entry_sort_datetime(entry.published_iso), std::move(entry));
    }
    // An unread entry from Monday comes before a read one from Friday, and both come before
    // anything archived. Dates only decide between entries with the same two flags.
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) {
        if (a.second.archived != b.second.archived) {
            return !a.second.archived;
        }
        if (a.second.read != b.second.read) {
            return !a.second.read;
        }
        return a.first > b.first;
    });
    // The elements were moved from above, so they are dropped before the sorted ones are put back.
    entries.clear();
    for (auto& item : keyed) {
        entries.push_back(std::move(item.second));
    }
    return entries;
}

// Shortens a text by two limits, words and characters, and the earlier cut wins. Both cuts fall on
// word ends, and " ..." is added only when something was left out.
std::string _timeline_preview_text(std::string_view text, std::size_t max_words, std::size_t max_chars) {
    const std::u32string collapsed = decode_utf8(text::collapse_whitespace(text));
    if (collapsed.empty()) {
        return {};
    }
    const auto is_space = [&](std::size_t pos) { return text::is_unicode_space(collapsed[pos]); };
    const std::size_t length = collapsed.size();

    std::size_t word_cut = length;
    std::size_t words = 0;
    for (std::size_t pos = 0; pos < length; ++pos) {
        // A word ends at a character that is followed by a space or by the end of the text.
        if (!is_space(pos) && (pos + 1 == length || is_space(pos + 1))) {
            ++words;
            // The second condition keeps a text with exactly max_words words whole. As `words` is
            // at least 1 here, a max_words of 0 sets no word limit.
            if (words == max_words && pos + 1 < length) {
                word_cut = pos + 1;
                break;
            }
        }
    }

    std::size_t char_cut = length;
    if (length > max_chars) {
        // The cut moves forward to the end of the word it hits, so a preview may be longer than
        // max_chars. Example: limit 7 in "Neue Wohnungen frei" falls inside the second word and
        // moves to 14, giving "Neue Wohnungen".
        char_cut = max_chars;
        while (char_cut < length && !is_space(char_cut)) {
            ++char_cut;
        }
        while (char_cut > 0 && is_space(char_cut - 1)) {
            --char_cut;
        }
    }

    const std::size_t cut = std::min(word_cut, char_cut);
    std::string preview = text::trim(encode_utf8(std::u32string_view(collapsed).substr(0, cut)));
    if (cut < length) {
        // Removes punctuation left at the cut, so "Jobs," becomes "Jobs ..." and not "Jobs, ...".
        // Testing single bytes works because the bytes of a multi-byte UTF-8 character are never
        // ASCII.
        while (!preview.empty() && std::string_view(".,;:!?").find(preview.back()) != std::string_view::npos) {
            preview.pop_back();
        }
        preview += " ...";
    }
    return preview;
}

// An unreadable date counts as the earliest possible moment, which puts the entry behind the dated
// ones with the same archived and read flags.
chrono::local_seconds _entry_sort_datetime(std::string_view published_iso) {
    return text::read_local_datetime(published_iso).value_or(chrono::local_seconds::min());
}

// Prefers the ISO date and uses the fallback text for what that date cannot tell: whether it is an
// announcement, and whether a time was given. Either spelling of the announcement prefix is
// recognised and written out with the umlaut.
std::string _entry_timestamp_text(std::string_view published_iso, std::string_view fallback) {
    const std::string folded_fallback = text::case_fold(fallback);
    const std::string prefix =
        folded_fallback.starts_with("angekündigt:") || folded_fallback.starts_with("angekuendigt:")
            ? "angekündigt: "
            : "";
    const std::optional<chrono::local_seconds> moment = text::read_local_datetime(published_iso);
    // The fallback is returned as it is, without `prefix`, since it already contains its own.
    if (!moment) {
        return fallback.empty() ? "Ohne Datumsangabe" : std::string(fallback);
    }
    const chrono::local_days day = chrono::floor<chrono::days>(*moment);
    // Midnight usually means that only a day was known, so just the date is shown. If the fallback
    // names a time, midnight is taken as meant and is displayed.
    if (*moment == chrono::local_seconds{day} && !text::_text_contains_explicit_time(fallback)) {
        return prefix + text::format_display_date(*moment);
    }
    return prefix + text::format_display_datetime(*moment);
}

bool _timeline_topic_active(const TopicSet& active_topics, core::Topic topic) { return active_topics.contains(topic); }

// Comparing sizes is enough only as long as the set holds no topic from outside TIMELINE_TOPICS
// and that list has no duplicates.
bool _all_timeline_topics_active(const TopicSet& active_topics) {
    return active_topics.size() == core::TIMELINE_TOPICS.size();
}

// Returns false only for an unknown name, in which case the set is untouched. True means that the
// topic was switched on or off.
bool _toggle_timeline_topic(TopicSet& active_topics, std::string_view topic_name) {
    const auto topic = core::topic_named(topic_name);
    if (!topic) {
        return false;
    }
    const bool now_active = !active_topics.contains(*topic);
    if (now_active) {
        active_topics.insert(*topic);
    } else {
        active_topics.erase(*topic);
    }
    core::get_logger().info("Ressort-Anzeige geaendert | ressort=%s | aktiv=%s", topic_name, now_active);
    return true;
}

// False tells the caller that there was nothing to change; in that case nothing is logged either.
bool activate_all_timeline_topics(TopicSet& active_topics) {
    if (_all_timeline_topics_active(active_topics)) {
        return false;
    }
    active_topics = TopicSet(core::TIMELINE_TOPICS.begin(), core::TIMELINE_TOPICS.end());
    core::get_logger().info("Alle Ressorts wieder aktiviert");
    return true;
}

// A hidden topic gives 0 without looking at the list. The read count and the two comment counts
// follow the same pattern.
int _article_unread_count(const EntryLists& lists, const TopicSet& active_topics) {
    return _timeline_topic_active(active_topics, core::Topic::news) ? count_read_state(lists.articles, false) : 0;
}

int _article_read_count(const EntryLists& lists, const TopicSet& active_topics) {
    return _timeline_topic_active(active_topics, core::Topic::news) ? count_read_state(lists.articles, true) : 0;
}

int _comment_unread_count(const EntryLists& lists, const TopicSet& active_topics) {
    return _timeline_topic_active(active_topics, core::Topic::comments) ? count_read_state(lists.comments, false) : 0;
}

int _comment_read_count(const EntryLists& lists, const TopicSet& active_topics) {
    return _timeline_topic_active(active_topics, core::Topic::comments) ? count_read_state(lists.comments, true) : 0;
}

// The condition that accepts everything leaves visibility as the only filter, so the result spans
// the categories of all active topics.
int _service_unread_count(const EntryLists& lists, const TopicSet& active_topics) {
    return service_count(lists, active_topics, false, [](const ServiceEntry&) { return true; });
}

int _service_read_count(const EntryLists& lists, const TopicSet& active_topics) {
    return service_count(lists, active_topics, true, [](const ServiceEntry&) { return true; });
}

// The category must match and its topic must be active; naming a hidden category therefore gives
// 0.
int _service_unread_count_for_category(const EntryLists& lists, const TopicSet& active_topics,
                                       std::string_view category) {
    return service_count(lists, active_topics, false,
                         [category](const ServiceEntry& entry) { return entry.category == category; });
}

int _service_read_count_for_category(const EntryLists& lists, const TopicSet& active_topics,
                                     std::string_view category) {
    return service_count(lists, active_topics, true,
                         [category](const ServiceEntry& entry) { return entry.category == category; });
}

// Adds up the three kinds of records. Because each part already leaves out hidden topics, the sum
// needs no filter of its own.
int _unread_item_count(const EntryLists& lists, const TopicSet& active_topics) {
    return _article_unread_count(lists, active_topics) + _comment_unread_count(lists, active_topics) +
           _service_unread_count(lists, active_topics);
}

int _read_item_count(const EntryLists& lists, const TopicSet& active_topics) {
    return _article_read_count(lists, active_topics) + _comment_read_count(lists, active_topics) +
           _service_read_count(lists, active_topics);
}

// Example with five topics, two of them hidden: "3 Ressorts aktiv, 2 ausgeblendet". The second
// half is missing when nothing is hidden.
std::string _timeline_topic_status_text(const TopicSet& active_topics) {
    const auto active = static_cast<int>(active_topics.size());
    const int hidden = static_cast<int>(core::TIMELINE_TOPICS.size()) - active;
    std::string text = std::to_string(active) + (active == 1 ? " Ressort aktiv" : " Ressorts aktiv");
    if (hidden > 0) {
        text += ", " + std::to_string(hidden) + " ausgeblendet";
    }
    return text;
}

// The text names service entries before comments, but the parameters come in the other order, and
// as all three are int the compiler will not notice a swap. Example: (1, 0, 3) gives "1 neuer
// Artikel, 3 neue Service-Einträge bei Tevlo News".
std::string _unread_status_text(int article_count, int comment_count, int service_count) {
    std::vector<std::string> parts;
    const auto add = [&parts](int count, std::string_view singular, std::string_view plural) {
        if (count != 0) {
            parts.push_back(std::to_string(count) + " " + std::string(count == 1 ? singular : plural));
        }
    };
    add(article_count, "neuer Artikel", "neue Artikel");
    add(service_count, "neuer Service-Eintrag", "neue Service-Einträge");
    add(comment_count, "neuer Kommentar", "neue Kommentare");
    // With all counts at 0 the text of the active tray state is used instead of an empty line.
    if (parts.empty()) {
        return std::string(core::TRAY_STATE_TEXTS.at(core::TrayState::active));
    }
    return joined(parts, ", ") + " bei Tevlo News";
}

HeadlinesTitles _update_headlines_count_titles(const TopicSet& active_topics, bool archive_shown,
                                               std::optional<DisplayCounts> counts) {
    HeadlinesTitles titles;
    titles.window_title = std::string(core::APP_NAME) + " (Version " + std::string(core::APP_VERSION) + ") - Alles Neue";
    const std::string archive_note = archive_shown ? "" : " | Archiv ausgeblendet";
    // The order of the cases matters: without counts there is only a general title, and a total of
    // 0 must be caught before the comparison, because 0 displayed of 0 would otherwise read as all
    // entries shown.
    if (!counts) {
        titles.list_title = "Aktuelle und archivierte Einträge";
        titles.list_meta = std::string(SORT_NOTE);
    } else if (counts->total_count <= 0) {
        titles.list_title = "Keine Einträge geladen";
        titles.list_meta = std::string(SORT_NOTE);
    } else if (counts->displayed_count >= counts->total_count) {
        titles.list_title = "Alle gespeicherten Einträge werden angezeigt";
        titles.list_meta = std::to_string(counts->total_count) + " Einträge verfügbar | " + std::string(SORT_NOTE);
    } else {
        // Example: 50 displayed of 120 gives "50 Einträge angezeigt - neue zuerst" above "120
        // Einträge gespeichert".
        titles.list_title = std::to_string(counts->displayed_count) + " Einträge angezeigt - neue zuerst";
        titles.list_meta = std::to_string(counts->total_count) + " Einträge gespeichert | " + std::string(SORT_NOTE);
    }
    // Added after the branches, so each of the four cases ends with the archive note, if any, and
    // the topic status.
    titles.list_meta += archive_note + " | " + _timeline_topic_status_text(active_topics);
    return titles;
}

// Runs the whole path for one display: collect and sort, search, count, limit, title. Since
// sorting comes before limiting, the entries dropped by max_entries are those at the end, with
// archived ones last of all.
HeadlinesView headlines_view(EntryLists& lists, const TopicSet& active_topics, bool archive_shown,
                             std::string_view search_text, int max_entries) {
    HeadlinesView view;
    std::vector<TimelineEntry> all = _all_timeline_entries(lists, active_topics, archive_shown);
    // Trimming makes a search of nothing but spaces count as no search, so the normal titles stay.
    const std::string query = text::case_fold(text::trim(search_text));
    std::vector<TimelineEntry> hits;
    for (TimelineEntry& entry : all) {
        if (_entry_matches_headlines_search(entry, query)) {
            hits.push_back(std::move(entry));
        }
    }
    // Hits were moved out of `all`, but the emptied elements remain in the vector, so its size is
    // still the number before the search.
    view.all_count = static_cast<int>(all.size());
    view.hit_count = static_cast<int>(hits.size());
    // Negative limits are raised to 0 before the cast; cast directly, -1 would become a huge
    // unsigned number and lift the limit.
    const auto shown = std::min(hits.size(), static_cast<std::size_t>(std::max(max_entries, 0)));
    hits.resize(shown);
    view.shown = std::move(hits);
    // The total is the number of hits. Without a search that equals all_count, as an empty query
    // matches every entry.
    view.titles = _update_headlines_count_titles(
        active_topics, archive_shown,
        DisplayCounts{.displayed_count = static_cast<int>(shown), .total_count = view.hit_count});
    // During a search both list texts are replaced, for example by "3 Treffer von 40 Einträgen |
    // ...". The window title set above stays.
    if (!query.empty()) {
        view.titles.list_title = "Suchtreffer in Alles Neue";
        view.titles.list_meta = std::to_string(view.hit_count) + " Treffer von " + std::to_string(view.all_count) +
                                " Einträgen | " + std::string(SORT_NOTE) + " | " +
                                _timeline_topic_status_text(active_topics);
    }
    return view;
}

// Gathers what the reader sees, including the date in its displayed form, plus a few fields of the
// record behind it. entry.summary is the shortened preview, so the search works on that and not on
// the full summary.
std::string _timeline_entry_search_text(const TimelineEntry& entry) {
    std::vector<std::string> pieces{entry.label, entry.title, entry.summary, entry.published_text,
                                    _entry_timestamp_text(entry.published_iso, entry.published_text)};
    const auto add = [&pieces](const std::string& field) {
        if (!field.empty()) {
            pieces.push_back(field);
        }
    };
    // Adds by record type: the address for articles and service entries, author and article title
    // for comments. An entry without a record, or with a null pointer, is searched by its display
    // fields alone.
    std::visit(
        [&add](const auto& record) {
            using Record = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<Record, Article*>) {
                if (record != nullptr) {
                    add(record->url);
                }
            } else if constexpr (std::is_same_v<Record, ServiceEntry*>) {
                if (record != nullptr) {
                    add(record->category);
                    add(record->category_label);
                    add(record->url);
                }
            } else if constexpr (std::is_same_v<Record, RecentComment*>) {
                if (record != nullptr) {
                    add(record->author);
                    add(record->article_title);
                }
            }
        },
        entry.source);
    // Folded once at the end; the query is folded the same way, which makes the comparison
    // independent of case.
    return text::case_fold(joined(pieces, " "));
}

// Each word of the query must occur somewhere in the text, in any order and also inside longer
// words. An empty query matches everything.
bool _entry_matches_headlines_search(const TimelineEntry& entry, std::string_view query) {
    // Folds again although headlines_view already did, so that direct callers may pass raw input.
    // Collapsing leaves single spaces, on which the splitting below relies.
    const std::string terms = text::collapse_whitespace(text::case_fold(query));
    if (terms.empty()) {
        return true;
    }
    const std::string text = _timeline_entry_search_text(entry);
    std::size_t start = 0;
    while (start <= terms.size()) {
        // Example "jobs berlin": the first word runs from 0 to 4, the second from 5 to 11, the
        // size of the text. Then start is 12 and the loop ends. Without the min, the last word
        // would have npos as its end and start would wrap round.
        const std::size_t end = std::min(terms.find(' ', start), terms.size());
        if (text.find(std::string_view(terms).substr(start, end - start)) == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Only an archived service entry gets the archive label; archived articles and comments keep the
// link to the web page.
std::string _timeline_link_label(const EntrySource& source) {
    const auto* const* entry = std::get_if<ServiceEntry*>(&source);
    return entry != nullptr && *entry != nullptr && (*entry)->archived ? "Archivhinweis" : "Zur Webseite";
}

std::string _timeline_entry_url(const EntrySource& source) {
    if (const auto* article = std::get_if<Article*>(&source); article != nullptr && *article != nullptr) {
        return (*article)->url;
    }
    if (const auto* comment = std::get_if<RecentComment*>(&source); comment != nullptr && *comment != nullptr) {
        return comment_url(**comment);
    }
    // Archived service entries give an empty address, because the overview page no longer carries
    // them. Current ones get the address with the text marker.
    if (const auto* entry = std::get_if<ServiceEntry*>(&source); entry != nullptr && *entry != nullptr) {
        return (*entry)->archived ? std::string() : _service_entry_target_url(**entry);
    }
    return {};
}

// Articles, comments and empty sources just show their address. A service entry gets an
// explanation instead: how the marking on the overview page works, or, when archived, the stored
// content itself.
std::string _timeline_link_hover_text(const EntrySource& source) {
    const auto* entry_ptr = std::get_if<ServiceEntry*>(&source);
    if (entry_ptr == nullptr || *entry_ptr == nullptr) {
        return _timeline_entry_url(source);
    }
    const ServiceEntry& entry = **entry_ptr;
    if (!entry.archived) {
        return "Dieser Link führt zur Übersichtsseite. Die App versucht, den Eintrag dort automatisch per Textsuche "
               "zu markieren. Beim Klick wird der Suchtext zusätzlich in die Zwischenablage kopiert. Falls der "
               "Browser das nicht unterstützt, finden Sie ihn dort nur durch Scrollen.\n" +
               _service_entry_target_url(entry);
    }
    std::vector<std::string> lines{
        "Diese Meldung ist nicht mehr auf der Webseite vorhanden.",
        "Die App zeigt hier die lokal archivierte Fassung.",
        "Bereich: " + entry.category_label,
        "Titel: " + entry.title,
        "Datum: " + _entry_timestamp_text(entry.published_iso, entry.published_text),
    };
    // Summary and archive date are optional lines; leaving them out avoids a label with nothing
    // behind it.
    if (!entry.summary.empty()) {
        lines.push_back("Text: " + entry.summary);
    }
    if (!entry.archived_iso.empty()) {
        lines.push_back("Archiviert: " + _entry_timestamp_text(entry.archived_iso));
    }
    lines.push_back("Ehemalige Uebersichtsseite: " + entry.url);
    return joined(lines, "\n");
}

// The title, limited to 120 characters. Cutting the decoded text keeps a multi-byte character from
// being split. The link and the clipboard both use this result, so they search for the same words.
std::string _service_entry_search_text(const ServiceEntry& entry) {
    const std::u32string title = decode_utf8(text::collapse_whitespace(entry.title));
    return encode_utf8(std::u32string_view(title).substr(0, 120));
}

std::string _service_entry_target_url(const ServiceEntry& entry) {
    const std::string search_text = _service_entry_search_text(entry);
    if (search_text.empty()) {
        return entry.url;
    }
    // "#:~:text=" starts a text fragment: browsers that support it scroll to the text and
    // highlight it. The title is percent-encoded because it may contain characters with a meaning
    // of their own in an address.
    return entry.url + "#:~:text=" + text::percent_encode(search_text);
}

// Passes the record to the opener for its type. The result says whether the read flag changed, not
// whether a page was opened; an empty source or a null pointer gives false.
bool _open_timeline_entry(const EntrySource& source, TimelineActions& actions) {
    return std::visit(
        [&actions](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::monostate>) {
                return false;
            } else if constexpr (std::is_same_v<Value, Article*>) {
                return value != nullptr && _open_article(*value, actions);
            } else if constexpr (std::is_same_v<Value, RecentComment*>) {
                return value != nullptr && _open_comment(*value, actions);
            } else {
                return value != nullptr && _open_service_entry(*value, actions);
            }
        },
        source);
}

// The address is opened before the read flag is checked, so an article already read opens again
// and merely returns false. If open_url throws, the article stays unread.
bool _open_article(Article& article, TimelineActions& actions) {
    open_web_address(article.url, actions);
    if (article.read) {
        return false;
    }
    article.read = true;
    core::get_logger().info("Artikel geöffnet | url=%s", article.url);
    return true;
}

bool _open_comment(RecentComment& comment, TimelineActions& actions) {
    // Fetched once so that the opened address and the logged one are the same, including the
    // fallback to the article.
    const std::string url = comment_url(comment);
    open_web_address(url, actions);
    if (comment.read) {
        return false;
    }
    comment.read = true;
    core::get_logger().info("Kommentar geoeffnet | url=%s", url);
    return true;
}

bool _open_service_entry(ServiceEntry& entry, TimelineActions& actions) {
    // An archived entry is neither opened nor copied, since its page no longer shows it. A click
    // only marks it as read, and a second click changes nothing.
    if (entry.archived) {
        if (entry.read) {
            return false;
        }
        entry.read = true;
        core::get_logger().info("Archivierter Service-Eintrag markiert | kategorie=%s | titel=%s", entry.category,
                               entry.title);
        return true;
    }
    // Copied first, so the search text is already in the clipboard when the browser comes to the
    // front.
    _copy_service_entry_search_text(entry, actions);
    open_web_address(_service_entry_target_url(entry), actions);
    if (entry.read) {
        return false;
    }
    entry.read = true;
    core::get_logger().info("Service-Eintrag geoeffnet | kategorie=%s | url=%s", entry.category, entry.url);
    return true;
}

void _copy_service_entry_search_text(const ServiceEntry& entry, TimelineActions& actions) {
    const std::string search_text = _service_entry_search_text(entry);
    if (search_text.empty()) {
        return;
    }
    // The clipboard is only an aid for searching by hand. A std::exception from it is logged and
    // ends here, so _open_service_entry still goes on to open the page.
    try {
        actions.copy_to_clipboard(search_text);
        core::get_logger().info("Service-Suchtext in Zwischenablage kopiert | kategorie=%s", entry.category);
    } catch (const std::exception& error) {
        core::get_logger().warning("Service-Suchtext konnte nicht in die Zwischenablage kopiert werden | fehler=%s",
                                  error.what());
    }
}

// Sets the flag on hidden and archived comments as well, since the active topics play no part.
// False means that all of them already had this state or that there are none.
bool _set_all_comments_read_state(EntryLists& lists, bool read) {
    if (lists.comments.empty()) {
        return false;
    }
    const bool changed = set_read_state(lists.comments, read);
    // Logged only on a real change, so repeating the command leaves no further lines in the log.
    if (changed) {
        core::get_logger().info("Lesezustand aller Kommentare geaendert | gelesen=%s | anzahl=%s", read,
                               lists.comments.size());
    }
    return changed;
}

bool _set_all_service_entries_read_state(EntryLists& lists, bool read) {
    if (lists.service_entries.empty()) {
        return false;
    }
    const bool changed = set_read_state(lists.service_entries, read);
    if (changed) {
        core::get_logger().info("Lesezustand aller Service-Eintraege geaendert | gelesen=%s | anzahl=%s", read,
                               lists.service_entries.size());
    }
    return changed;
}

MarkAllResult _set_all_items_read_state(EntryLists& lists, bool read, bool sound_enabled) {
    // Each result is stored before they are combined. Joining the three calls directly with ||
    // would stop at the first change and leave the remaining lists as they were.
    const bool articles_changed = set_read_state(lists.articles, read);
    const bool comments_changed = _set_all_comments_read_state(lists, read);
    const bool services_changed = _set_all_service_entries_read_state(lists, read);
    if (!articles_changed && !comments_changed && !services_changed) {
        return {};
    }
    core::get_logger().info(
        "Lesezustand aller Eintraege geaendert | gelesen=%s | artikel=%s | service=%s | kommentare=%s", read,
        lists.articles.size(), lists.service_entries.size(), lists.comments.size());
    // Reminders are to be reactivated only when entries were really set back to unread and sound
    // is on. Marking as read never asks for it.
    return {.changed = true, .reactivate_reminders = !read && sound_enabled};
}

// The sound setting has no influence when marking as read, so a fixed false is passed.
MarkAllResult mark_all_articles_read(EntryLists& lists) { return _set_all_items_read_state(lists, true, false); }

// Needs the sound setting because entries that are unread again may call for reminders.
MarkAllResult mark_all_articles_unread(EntryLists& lists, bool sound_enabled) {
    return _set_all_items_read_state(lists, false, sound_enabled);
}

}  // namespace tevlo::headlines
