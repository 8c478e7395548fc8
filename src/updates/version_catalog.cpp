/*
 * Turns a versions text into sorted entries and picks the newest. The text is cut into lines, each
 * line into up to three fields, and a line counts only if its version parses to at least one
 * number. That number list is also the sort key, so validity and order rest on the same parser.
 * Nothing here reports a bad line; it is left out.
 */
#include "updates/version_catalog.h"

#include "text/text.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

namespace tevlo::updates {
namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// Every line break a text may use: CR LF, the ASCII ones, NEL and the two
// Unicode separators.
constexpr std::array<std::string_view, 11> LINE_BREAKS = {
    "\r\n", "\n", "\r", "\v", "\f", "\x1C", "\x1D", "\x1E", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

// The returned lines are views into `text`, which must outlive them. A break at the very end adds
// no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // Takes the first match in list order, so "\r\n" has to stand before "\r" to count as one
        // break.
        const auto found = std::ranges::find_if(LINE_BREAKS, [&](std::string_view brk) {
            return text.substr(at).starts_with(brk);
        });
        if (found == LINE_BREAKS.end()) {
            ++at;
            continue;
        }
        lines.push_back(text.substr(start, at - start));
        at += found->size();
        start = at;
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

std::optional<VersionEntry> read_line(std::string_view raw) {
    const std::string line = text::trim(raw);
    if (line.empty() || line.starts_with('#')) {
        return std::nullopt;
    }
    const std::size_t first = line.find('|');
    // Only the first two bars separate fields: "1.2 | Titel | a | b" has the description "a | b".
    // With no bar at all the whole line is the version.
    const std::size_t second = first == std::string::npos ? first : line.find('|', first + 1);
    VersionEntry entry;
    entry.version = text::trim(std::string_view(line).substr(0, first));
    if (first != std::string::npos) {
        entry.title = text::trim(std::string_view(line).substr(first + 1, second == std::string::npos
                                                                              ? std::string::npos
                                                                              : second - first - 1));
    }
    if (second != std::string::npos) {
        entry.description = text::trim(std::string_view(line).substr(second + 1));
    }
    // Drops lines whose first field is no version, such as a heading "Version | Titel".
    if (entry.sort_key().empty()) {
        return std::nullopt;
    }
    return entry;
}

}  // namespace

VersionTuple version_string_to_tuple(std::string_view text) {
    const std::string trimmed = text::trim(text);
    if (trimmed.size() > MAX_VERSION_LENGTH) {
        return {};
    }
    VersionTuple numbers;
    std::string_view rest = trimmed;
    while (!rest.empty()) {
        const std::size_t dot = rest.find('.');
        const std::string_view piece = rest.substr(0, dot);
        // For "1..2" the pieces are "1", "" and "2"; the empty one is skipped below, giving (1,
        // 2).
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        if (piece.empty()) {
            continue;
        }
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
        // from_chars takes no sign or blank, so only digits pass.
        if (error != std::errc() || end != piece.data() + piece.size()) {
            return {};
        }
        numbers.push_back(number);
    }
    return numbers;
}

std::vector<VersionEntry> parse_versions_text(std::string_view text) {
    if (text.starts_with(UTF8_BOM)) {
        text.remove_prefix(UTF8_BOM.size());
    }
    std::vector<VersionEntry> entries;
    for (const std::string_view line : split_lines(text)) {
        if (auto entry = read_line(line)) {
            entries.push_back(std::move(*entry));
        }
    }
    // Compares numbers and not characters: "1.10" comes before "1.9", since (1, 10) is greater
    // than (1, 9).
    std::ranges::stable_sort(entries, std::ranges::greater{}, &VersionEntry::sort_key);
    return entries;
}

std::optional<VersionEntry> latest_version_entry(const std::vector<VersionEntry>& entries) {
    if (entries.empty()) {
        return std::nullopt;
    }
    // max_element keeps the first of equal greatest ones.
    return *std::ranges::max_element(entries, std::ranges::less{}, &VersionEntry::sort_key);
}

std::optional<VersionEntry> latest_version_from_text(std::string_view text) {
    return latest_version_entry(parse_versions_text(text));
}

std::string load_versions_text(const std::filesystem::path& path) {
    std::string text;
    // No value and a std::system_error both end as an empty text; other exceptions pass through to
    // the caller.
    try {
        text = platform::read_whole_file(path).value_or(std::string());
    } catch (const std::system_error&) {
        return {};
    }
    if (std::string_view(text).starts_with(UTF8_BOM)) {
        text.erase(0, UTF8_BOM.size());
    }
    return text;
}

}  // namespace tevlo::updates
