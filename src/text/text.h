#pragma once

// Text helpers of the news service. All texts are UTF-8.

#include <unicode/uversion.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

U_NAMESPACE_BEGIN
class RegexMatcher;
class RegexPattern;
U_NAMESPACE_END

namespace tevlo::text {

// Unicode White_Space plus the separators U+001C..U+001F, so the no-break
// space counts as whitespace.
bool is_unicode_space(char32_t c);

// Removes leading and trailing whitespace.
std::string trim(std::string_view text);
// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

// The trimmed text under `key` of a stored map. A missing key, a value that is
// not a string, or a map that is not an object gives the empty text: the
// program itself only ever stores strings there.
template <class Json>
std::string _text_member(const Json& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end() || !found->is_string()) {
        return {};
    }
    return trim(found->template get_ref<const std::string&>());
}

// Splits at runs of whitespace and joins the pieces with single blanks, which
// also trims.
std::string collapse_whitespace(std::string_view text);

// Unicode full case folding: "Straße" and "STRASSE" both give "strasse".
std::string case_fold(std::string_view text);

// True when `word` occurs in `text` with no word character (letter, digit or
// underscore, of any script) directly before or after it. Callers fold the
// case of both texts first. An empty word is never found.
bool contains_whole_word(std::string_view text, std::string_view word);

// SHA-256 digest of the bytes as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view data);

// Called first in main, before any thread: OpenSSL then keeps its state past
// the program's end. Checks run on detached threads that may still hash or
// talk TLS while main returns, and OpenSSL's own exit cleanup would free that
// state under them.
void keep_openssl_past_exit();

// Resolves `reference` against the absolute address `base` (RFC 3986), in
// libcurl's canonical form: non-ASCII bytes and blanks are percent-encoded,
// existing escapes are kept. A reference that cannot be parsed comes back as
// it is.
std::string resolve_url(std::string_view base, std::string_view reference);

// Letter case of ASCII letters only, for names that protocols and markup
// define in ASCII (header names, tag and attribute names, charset labels).
char ascii_lower(char c);
std::string ascii_lowercase(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// Whether `url` names the same host and port as `site` (ports as the schemes
// imply them when not written); false when either cannot be read.
bool same_site(std::string_view url, std::string_view site);

// An http or https address: the only kind the program hands to a browser,
// since anything else taken from a page may run script or reach local files.
bool is_web_address(std::string_view url);

// Percent-encodes the UTF-8 bytes of `text` as %XX with upper-case digits.
// ASCII letters, digits and "-._~" stay as they are, and so does every ASCII
// character listed in `also_keep` (such as "/" for paths).
std::string percent_encode(std::string_view text, std::string_view also_keep = {});

// One match of a Regex. Groups are numbered from 1, group 0 is the whole
// match; a group that took no part in the match reads as the empty text, and
// its positions are npos. Positions are byte offsets into the searched text.
class RegexMatch {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    // Number of groups, counting the whole match.
    std::size_t size() const noexcept { return groups_.size(); }
    bool matched(std::size_t group) const;
    const std::string& group(std::size_t group = 0) const;
    std::size_t start(std::size_t group = 0) const;
    std::size_t end(std::size_t group = 0) const;

    // Named groups, (?<name>...). An unknown name throws std::invalid_argument.
    bool matched(std::string_view name) const;
    const std::string& group(std::string_view name) const;

private:
    friend class Regex;

    struct Group {
        std::size_t start = npos;
        std::size_t end = npos;
        std::string text;
    };

    const Group& at(std::size_t group) const;
    std::size_t number_of(std::string_view name) const;

    std::vector<Group> groups_;
    std::shared_ptr<const icu::RegexPattern> pattern_;
};

// An ICU regular expression, compiled once. \d, \s, \w and \b have their
// Unicode meaning. The object is immutable: one instance (typically a function
// local static made by static_regex) may be used from several threads at once,
// since every call works with a matcher of its own. Ill-formed UTF-8 in a searched text
// reads as U+FFFD.
class Regex {
public:
    // Flags, combined with |.
    using Flags = std::uint32_t;
    static constexpr Flags NoFlags = 0;
    static constexpr Flags CaseInsensitive = 1U << 0U;
    // ^ and $ also match at line breaks.
    static constexpr Flags Multiline = 1U << 1U;
    // . also matches line breaks.
    static constexpr Flags DotAll = 1U << 2U;
    // \b follows the Unicode word break rules instead of the \w/\W change.
    static constexpr Flags UnicodeWords = 1U << 3U;

    // Throws std::invalid_argument when the pattern does not compile.
    explicit Regex(std::string_view pattern, Flags flags = NoFlags);

    // The first match anywhere in the text.
    std::optional<RegexMatch> search(std::string_view text) const;
    bool contains(std::string_view text) const;
    // A match of the whole text.
    std::optional<RegexMatch> full_match(std::string_view text) const;
    // All non-overlapping matches, left to right.
    std::vector<RegexMatch> find_all(std::string_view text) const;
    // Replaces every match; $1 or ${name} in `replacement` insert a group,
    // \$ a dollar sign.
    std::string replace_all(std::string_view text, std::string_view replacement) const;

private:
    RegexMatch current_match(const icu::RegexMatcher& matcher, std::string_view text) const;

    std::shared_ptr<const icu::RegexPattern> pattern_;
};

// A Regex that is never destroyed, for function-local statics:
//   static const Regex& pattern = static_regex(R"(...)");
// The fetch worker is detached and may still be matching while the process
// exits and destroys its statics.
const Regex& static_regex(std::string_view pattern, Regex::Flags flags = Regex::NoFlags);

}  // namespace tevlo::text
