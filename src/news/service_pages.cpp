/*
 * Turns the jobs, homes and announcements pages into ServiceEntry records. _fetch_service_entries
 * drives the work: the session loads a page, _content_lines_from_html reduces it to text lines,
 * and one of two parsers cuts those lines into entries. Jobs and homes are split at date lines,
 * announcements are found by their headings. Known times are then laid over the collected entries,
 * which are sorted and cut to the limit. The entry_id is a digest that includes the publication
 * text, so whoever changes published_text must rebuild the id afterwards.
 */
#include "news/service_pages.h"

#include "news/html.h"
#include "news/news_session.h"
#include "news/page_dates.h"
#include "text/text.h"

#include <algorithm>

namespace tevlo::news {

namespace {

// The date has to fill the line, so a date inside a sentence starts no new entry. The second dot
// may be missing or repeated and plus signs may follow: "3.12.2025", "3.122025" and "03.12.2025 +"
// all match.
const text::Regex& date_line_pattern() {
    static const text::Regex& pattern = text::static_regex(R"(^\s*\d{1,2}\.\d{1,2}\.*\d{4}\s*\+*\s*$)");
    return pattern;
}

// Lower case only, so the text must be case-folded before the search. The word boundaries keep
// compounds such as "sitzungssaal" from matching.
const text::Regex& meeting_word() {
    static const text::Regex& pattern = text::static_regex(R"(\bsitzung\b)");
    return pattern;
}

// Minutes are required: "19:30 Uhr" and "19.30Uhr" match, "19 Uhr" does not.
const text::Regex& meeting_time() {
    static const text::Regex& pattern = text::static_regex(R"(\b\d{1,2}[:.]\d{2}\s*Uhr\b)", text::Regex::CaseInsensitive);
    return pattern;
}

// Cuts the "am" left over when a heading's date stands on the next line: "Sitzung des Rates am"
// becomes "Sitzung des Rates".
const text::Regex& trailing_am() {
    static const text::Regex& pattern = text::static_regex(R"(\s+am\s*$)");
    return pattern;
}

// Lines that only separate: asterisks, blanks, plus signs and hyphens.
const text::Regex& separator_line() {
    static const text::Regex& pattern = text::static_regex(R"(^[*\s+\-]*$)");
    return pattern;
}

// Narrower than separator_line: lines of asterisks or hyphens do not match here.
const text::Regex& plus_line() {
    static const text::Regex& pattern = text::static_regex(R"(^[+\s]*$)");
    return pattern;
}

// Line breaks inside one text piece, as a line splitter knows them.
const text::Regex& line_break() {
    // The pair \r\n comes first in the alternation so that it counts as one break, not two.
    static const text::Regex& pattern = text::static_regex(R"(\r\n|[\n\r\x{0B}\x{0C}\x{1C}-\x{1E}\x{85}\x{2028}\x{2029}])");
    return pattern;
}

// Gives one piece more than there are breaks, empty ones included: "a\n\nb" yields "a", "" and
// "b". The caller drops the empty pieces.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (const text::RegexMatch& found : line_break().find_all(text)) {
        lines.push_back(text.substr(start, found.start() - start));
        start = found.end();
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::string strip_plus_and_blanks(std::string_view line) {
    std::size_t start = 0;
    std::size_t end = line.size();
    while (start < end && (line[start] == '+' || line[start] == ' ')) ++start;
    while (end > start && (line[end - 1] == '+' || line[end - 1] == ' ')) --end;
    return text::trim(line.substr(start, end - start));
}

}  // namespace

// Reads the text nodes of the selected content container, or of the whole page when no container
// matches, and stops for good at the first stop line.
std::vector<std::string> _content_lines_from_html(std::string_view html) {
    const html::Document page(html);
    const html::Element content = page.select_first("article, .entry, .post-inner, #content, #main").value_or(page.root());
    std::vector<std::string> lines;
    for (const html::Node& piece : content.text_nodes()) {
        const std::string text = text::trim(piece.text());
        if (text.empty()) {
            continue;
        }
        // Splitting has to come before collapsing, because collapsing would turn the line breaks
        // into blanks and merge the lines.
        for (const std::string& part : split_lines(text)) {
            std::string line = text::collapse_whitespace(part);
            if (line.empty()) {
                continue;
            }
            // The whole line must equal a stop line: "Suche" ends the content, "Suche Wohnung" is
            // kept as an ordinary line.
            if (std::find(SERVICE_STOP_LINES.begin(), SERVICE_STOP_LINES.end(), line) != SERVICE_STOP_LINES.end()) {
                return lines;
            }
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

bool _looks_like_service_date(std::string_view line) { return date_line_pattern().search(line).has_value(); }

// The first line that does more than separate becomes the title; a block without one gives no
// entry.
std::optional<ServiceEntry> _service_entry_from_block(const ServiceBlock& block) {
    std::string title;
    for (const std::string& line : block.block_lines) {
        if (!line.empty() && !separator_line().search(line)) {
            title = strip_plus_and_blanks(line);
            break;
        }
    }
    if (title.empty()) {
        return std::nullopt;
    }
    std::string summary;
    // Looks at positions 1 to 3 of the block, wherever the title was found. For "+", "Koch",
    // "Vollzeit", "ab Mai" the title is "Koch" from position 1, which is skipped here, and the
    // summary is "Vollzeit ab Mai".
    for (std::size_t i = 1; i < 4 && i < block.block_lines.size(); ++i) {
        const std::string& line = block.block_lines[i];
        if (!line.empty() && line != title) {
            summary += (summary.empty() ? "" : " ") + line;
        }
    }
    const text::DateTimePair date = text::parse_publication_datetime(block.date_line);
    ServiceEntry entry;
    entry.category = block.category;
    entry.category_label = block.category_label;
    entry.title = std::move(title);
    entry.url = block.page_url;
    entry.published_iso = date.iso;
    // Falls back to the raw date line when parsing gives no text, so the date still enters the id
    // built below.
    entry.published_text = date.text.empty() ? std::string(block.date_line) : date.text;
    entry.summary = text::trim(summary);
    entry.entry_id = build_service_entry_id(entry.category, entry.title, entry.url, entry.published_text);
    entry.read = true;
    return entry;
}

// A block runs from the line after one date line up to the next date line or the end; lines before
// the first date line are ignored. "Intro", "01.05.2026", "Koch", "30.04.2026", "Maler" gives the
// two entries "Koch" and "Maler".
std::vector<ServiceEntry> _parse_dated_service_entries(std::string_view html, std::string_view category,
                                                       std::string_view category_label, std::string_view page_url,
                                                       ParseLimit limit) {
    const std::vector<std::string> lines = _content_lines_from_html(html);
    const text::DateTimePair modified = _extract_modified_datetime_from_html(html);
    // A view into modified.iso, which must therefore stay unchanged while the loop runs.
    const std::string_view modified_day = publication_day(modified.iso);
    // Only one entry may take the page's change time. If the page changed on 1 May at 14:20 and
    // lists two ads of 1 May, the upper one gets 14:20 and the other keeps its bare day.
    bool modified_used = false;

    std::vector<ServiceEntry> entries;
    auto date_line = std::find_if(lines.begin(), lines.end(), _looks_like_service_date);
    while (date_line != lines.end()) {
        // Starts one line further on, otherwise it would find the same date line again and the
        // loop would not end. Two date lines in a row make an empty block, which gives no entry.
        const auto next_date_line = std::find_if(date_line + 1, lines.end(), _looks_like_service_date);
        auto entry = _service_entry_from_block({
            .category = category,
            .category_label = category_label,
            .page_url = page_url,
            .date_line = *date_line,
            .block_lines = {date_line + 1, next_date_line},
        });
        if (entry) {
            const std::string_view entry_day = publication_day(entry->published_iso);
            // The site only gives days; the page's last change tells the exact
            // time of the first entry made on that day.
            if (!modified_used && !modified.iso.empty() && !entry_day.empty() && entry_day == modified_day) {
                // This overwrites the text that entry_day points into, so entry_day must not be
                // read after it.
                entry->published_iso = modified.iso;
                entry->published_text = modified.text;
                entry->entry_id =
                    build_service_entry_id(entry->category, entry->title, entry->url, entry->published_text);
                modified_used = true;
            }
            entries.push_back(std::move(*entry));
            if (limit_reached(entries.size(), limit)) {
                break;
            }
        }
        date_line = next_date_line;
    }
    return entries;
}

// A line is a candidate heading when it contains the word "sitzung" or starts with
// "bekanntmachung". Date, time and invitation text are taken from the lines after it, and a
// candidate without a readable date is dropped.
std::vector<ServiceEntry> _parse_announcement_entries(std::string_view html, std::string_view page_url,
                                                      ParseLimit limit) {
    const std::vector<std::string> lines = _content_lines_from_html(html);
    std::vector<ServiceEntry> entries;
    std::set<std::string> taken_ids;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string& heading = lines[index];
        const std::string folded = text::case_fold(heading);
        if (!meeting_word().search(folded) && !folded.starts_with("bekanntmachung")) {
            continue;
        }
        std::vector<std::string> look_ahead;
        // Plus lines are left out but still use up one of the five places. The outer loop does not
        // skip the lines read here, so each can be a heading itself.
        for (std::size_t next = index + 1; next < lines.size() && next <= index + 5; ++next) {
            if (!lines[next].empty() && !plus_line().search(lines[next])) {
                look_ahead.push_back(lines[next]);
            }
        }
        std::string date_line;
        std::string time_line;
        for (const std::string& line : look_ahead) {
            if (date_line.empty() && !text::parse_publication_datetime(line).iso.empty()) {
                date_line = line;
            }
            if (time_line.empty() && meeting_time().search(line)) {
                time_line = line;
            }
        }
        // Date and time often stand on separate lines, so "12.05.2026" and "19:30 Uhr" are joined
        // before parsing. The heading is parsed only when neither line was found.
        const text::DateTimePair meeting = text::parse_publication_datetime(
            date_line.empty() && time_line.empty() ? heading : text::trim(date_line + " " + time_line));
        if (meeting.iso.empty()) {
            continue;
        }
        ServiceEntry entry;
        entry.category = "meetings";
        entry.category_label = "Sitzung";
        entry.title = trailing_am().replace_all(text::trim(heading), "");
        entry.url = page_url;
        std::string summary = "Sitzung: " + meeting.text;
        // Avoids naming the time twice when the formatted meeting text already contains that line
        // word for word.
        if (!time_line.empty() && meeting.text.find(time_line) == std::string::npos) {
            summary += " " + time_line;
        }
        for (const std::string& line : look_ahead) {
            if (line == date_line || line == time_line) {
                continue;
            }
            const std::string folded_line = text::case_fold(line);
            if (folded_line.find("einladung") != std::string::npos ||
                folded_line.find("bekanntmachung") != std::string::npos) {
                summary += " " + line;
                break;
            }
        }
        entry.summary = std::move(summary);
        // The empty last part keeps the meeting's date out of the identity, so of two headings
        // with the same title only the first is kept, even if their dates differ. Undated headings
        // were skipped earlier and cannot block a later dated one.
        entry.entry_id = build_service_entry_id("meetings", entry.title, page_url, "");
        if (!taken_ids.insert(entry.entry_id).second) {
            continue;
        }
        // The meeting's date goes into the event fields; the publication fields stay empty until a
        // known time fills them.
        entry.event_iso = meeting.iso;
        entry.event_text = meeting.text;
        entry.read = true;
        entries.push_back(std::move(entry));
        if (limit_reached(entries.size(), limit)) {
            break;
        }
    }
    return entries;
}

// Matches by category and title and changes the entries in place. The checks below decide whether
// a remembered time may replace the one from the page.
void _apply_known_service_times(std::vector<ServiceEntry>& entries, const KnownTimes& known_times) {
    for (ServiceEntry& entry : entries) {
        const auto found = known_times.find(_known_service_key(entry.category, entry.title));
        if (found == known_times.end()) {
            continue;
        }
        if (entry.category == "meetings") {
            const std::string folded = text::case_fold(found->second.text);
            // Only the moment a meeting was first noticed is kept for it.
            if (!folded.starts_with("angekündigt:") && !folded.starts_with("angekuendigt:")) {
                continue;
            }
        }
        if (text::_has_explicit_datetime(entry.published_iso, entry.published_text)) {
            continue;
        }
        // Titles of ads repeat: the time of another day belongs to another
        // ad, and taking it would make this one that ad. On the ad's own day
        // it only adds the time of day.
        if (is_dated_ad(entry) && !publication_days_agree(entry.published_iso, found->second.iso)) {
            continue;
        }
        entry.published_iso = found->second.iso;
        entry.published_text = found->second.text;
        entry.entry_id = build_service_entry_id(entry.category, entry.title, entry.url, entry.published_text);
    }
}

ServiceEntriesResult _fetch_service_entries(ParseLimit limit, const KnownTimes* known_times, NewsSession& session) {
    const core::SiteAddresses& site = session.site();
    ServiceEntriesResult result;
    // A page that cannot be loaded or parsed leaves the result untouched. The entries are
    // collected in a separate list first, so an exception adds nothing.
    const auto load = [&](std::string_view category, const std::string& url, auto parse) {
        const auto page = session._fetch_service_page(url);
        if (!page) {
            return;
        }
        std::vector<ServiceEntry> found;
        try {
            found = parse(*page, url);
        } catch (const html::PageTooLarge&) {
            // Counts as not read: the entries shown so far stay.
            return;
        }
        // A page that was read but holds no entries still counts as checked, which allows its
        // missing entries to be taken as gone.
        result.categories_checked.insert(std::string(category));
        result.entries.insert(result.entries.end(), std::make_move_iterator(found.begin()),
                              std::make_move_iterator(found.end()));
    };
    // The limit holds for each page here and for the total at the end: with a limit of 10, up to
    // 30 entries are collected and the newest 10 remain.
    load("jobs", site.JOBS_WEBSITE, [&](const std::string& page, const std::string& url) {
        return _parse_dated_service_entries(page, "jobs", "Job", url, limit);
    });
    load("homes", site.HOUSING_WEBSITE, [&](const std::string& page, const std::string& url) {
        return _parse_dated_service_entries(page, "homes", "Wohnung", url, limit);
    });
    load("meetings", site.ANNOUNCEMENTS_WEBSITE, [&](const std::string& page, const std::string& url) {
        return _parse_announcement_entries(page, url, limit);
    });

    // Must run before sorting and cutting, since it changes the published_iso that both depend on.
    if (known_times && !known_times->empty()) {
        _apply_known_service_times(result.entries, *known_times);
    }
    // Compares the ISO values as text. An empty one is the smallest, so entries without a
    // publication time come last and are the first to be cut; equal times keep the order jobs,
    // homes, meetings.
    std::stable_sort(result.entries.begin(), result.entries.end(),
                     [](const ServiceEntry& a, const ServiceEntry& b) { return a.published_iso > b.published_iso; });
    if (limit_reached(result.entries.size(), limit)) {
        result.entries.resize(static_cast<std::size_t>(*limit));
    }
    return result;
}

}  // namespace tevlo::news
