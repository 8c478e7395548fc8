/*
 * Cleans, folds, hashes, encodes and searches UTF-8 text, and resolves and compares web addresses,
 * with ICU, OpenSSL and libcurl doing the heavy work. Whitespace handling walks the bytes in
 * place, while folding, word search and regex replacement go through a UTF-16 copy and back. A
 * Regex holds one compiled pattern and builds a fresh matcher per call; the results copy their
 * texts and share the pattern, so they outlive both the searched text and the Regex. Failures
 * split in two: address functions fall back to the reference, nothing or false, while hashing and
 * regex errors throw.
 */
#include "text/text.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unicode/localpointer.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace tevlo::text {
namespace {

// Ill-formed UTF-8 decodes to a negative value, which is never whitespace, so
// trimming leaves such bytes alone.
UChar32 next_code_point(std::string_view text, std::size_t& pos) {
    // U8_NEXT needs unsigned bytes and moves the index on by at least one byte, even over
    // ill-formed input, so loops that run while pos is below the size come to an end. The caller
    // must make sure that pos is below the size.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    auto index = static_cast<int64_t>(pos);
    UChar32 c = 0;
    U8_NEXT(bytes, index, length, c);
    pos = static_cast<std::size_t>(index);
    return c;
}

bool is_space(UChar32 c) {
    // The sign test has to come before the cast, since a negative error value would turn into a
    // huge code point.
    return c >= 0 && is_unicode_space(static_cast<char32_t>(c));
}

bool is_word_char(UChar32 c) {
    // One category mask covers letters and numbers of every script. Combining marks are in neither
    // group, so they count as a word boundary here.
    return c == '_' || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

icu::UnicodeString to_unicode(std::string_view text) {
    // fromUTF8 puts U+FFFD in place of ill-formed sequences instead of failing; valid_utf8 rests
    // on this.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlTextDeleter {
    // Texts returned by curl_url_get belong to the caller and must go back through curl_free, not
    // delete.
    void operator()(char* text) const { curl_free(text); }
};

// Any scheme with an authority resolves; blanks and non-ASCII bytes are
// percent-encoded the same way in absolute and relative references, while
// existing escapes stay as they are.
constexpr unsigned int URL_FLAGS = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE;

bool is_unreserved(unsigned char byte) {
    // Spelled-out ASCII ranges keep the result independent of the C locale, which isalnum would
    // not.
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

void check_regex_status(UErrorCode status) {
    // U_FAILURE is true for errors only; ICU warnings pass without an exception.
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("Regulärer Ausdruck nicht anwendbar: ") + u_errorName(status));
    }
}

// A matcher of its own for every call keeps the shared pattern read-only. The
// UTF-8 text is read in place, so match positions are byte offsets.
class Utf8Matcher {
public:
    // The matcher reads the caller's bytes while it runs, so the text must stay alive and
    // unchanged as long as this object is used.
    Utf8Matcher(const icu::RegexPattern& pattern, std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU refuses a null pointer even for an empty text.
        const char* bytes = text.empty() ? "" : text.data();
        text_.adoptInstead(utext_openUTF8(nullptr, bytes, static_cast<int64_t>(text.size()), &status));
        matcher_.reset(pattern.matcher(status));
        // ICU calls do nothing once the status holds an error, so one check covers both steps
        // above. It must come before the next line, because the matcher may be null after a
        // failure.
        check_regex_status(status);
        matcher_->reset(text_.getAlias());
    }

    icu::RegexMatcher& operator*() const { return *matcher_; }
    icu::RegexMatcher* operator->() const { return matcher_.get(); }

private:
    // Declared before the matcher so that it is destroyed after it; the matcher refers to this
    // text.
    icu::LocalUTextPointer text_;
    std::unique_ptr<icu::RegexMatcher> matcher_;
};

}  // namespace

bool is_unicode_space(char32_t c) {
    return (c >= 0x1C && c <= 0x1F) || u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string trim(std::string_view text) {
    // One forward pass suffices: npos is the largest value, so min keeps the first non-space
    // start, and end moves behind each further non-space. For " a b " this gives begin 1 and end
    // 4, hence "a b". Text of blanks alone leaves begin at npos.
    std::size_t begin = std::string_view::npos;
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (!is_space(next_code_point(text, pos))) {
            begin = std::min(begin, start);
            end = pos;
        }
    }
    return begin == std::string_view::npos ? std::string() : std::string(text.substr(begin, end - begin));
}

std::string valid_utf8(std::string_view bytes) {
    std::string text;
    to_unicode(bytes).toUTF8String(text);
    return text;
}

std::string collapse_whitespace(std::string_view text) {
    std::string result;
    std::size_t piece = std::string_view::npos;
    // Closes the open piece, if there is one. In a run of blanks only the first finds a piece
    // open, so the rest add nothing; pieces are never empty, so an empty result means that no
    // separator is due yet.
    const auto finish_piece = [&](std::size_t end) {
        if (piece == std::string_view::npos) {
            return;
        }
        if (!result.empty()) {
            result += ' ';
        }
        result.append(text.substr(piece, end - piece));
        piece = std::string_view::npos;
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (is_space(next_code_point(text, pos))) {
            finish_piece(start);
        } else if (piece == std::string_view::npos) {
            piece = start;
        }
    }
    // Text that does not end in whitespace still has its last piece open here.
    finish_piece(text.size());
    return result;
}

std::string case_fold(std::string_view text) {
    std::string folded;
    // Folding can change the length, as "ß" becomes "ss", so offsets into the folded text do not
    // fit the original.
    to_unicode(text).foldCase(U_FOLD_CASE_DEFAULT).toUTF8String(folded);
    return folded;
}

bool contains_whole_word(std::string_view text, std::string_view word) {
    if (word.empty()) {
        return false;
    }
    const icu::UnicodeString haystack = to_unicode(text);
    const icu::UnicodeString needle = to_unicode(word);
    // Goes on one unit after a rejected hit, so overlapping candidates are tried too. Searching
    // "eu" in "neue eu" first hits at 1, where "n" stands before it, then at 5, where a blank
    // precedes and the text ends: found.
    for (int32_t at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
        const int32_t after = at + needle.length();
        // char32At sees whole surrogate pairs on either side.
        const bool free_before = at == 0 || !is_word_char(haystack.char32At(at - 1));
        const bool free_after = after >= haystack.length() || !is_word_char(haystack.char32At(after));
        if (free_before && free_after) {
            return true;
        }
    }
    return false;
}

std::string sha256_hex(std::string_view data) {
    // The buffer fits the largest digest OpenSSL knows; size reports how many bytes were really
    // written, and only those are turned into digits.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256-Prüfsumme konnte nicht berechnet werden.");
    }
    constexpr std::string_view hex_digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * std::size_t{size});
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned int byte = digest[i];
        // High half first: byte 0x3F gives "3", then "f".
        hex += hex_digits[byte >> 4U];
        hex += hex_digits[byte & 0x0FU];
    }
    return hex;
}

void keep_openssl_past_exit() {
    // A failure here fails again, and is reported, at the first hash.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

std::string resolve_url(std::string_view base, std::string_view reference) {
    const std::unique_ptr<CURLU, UrlHandleDeleter> url(curl_url());
    // The base goes into the handle first, because a second address set on the same handle is
    // resolved against the one already there. With a base path /x/y?q=1 the reference "z" leads to
    // /x/z, and "#top" to /x/y?q=1#top. An unreadable base also returns the reference unchanged.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(base).c_str(), URL_FLAGS) != CURLUE_OK) {
        return std::string(reference);
    }
    CURLUcode status = CURLUE_OK;
    if (reference.empty() || reference.front() == '#') {
        // libcurl takes these for relative paths and would drop the base's last
        // segment and query; they only replace the fragment.
        const std::string fragment(reference.empty() ? reference : reference.substr(1));
        // A null pointer removes the part, so both "" and "#" yield the base without its fragment.
        status = curl_url_set(url.get(), CURLUPART_FRAGMENT, fragment.empty() ? nullptr : fragment.c_str(),
                              URL_FLAGS);
    } else {
        status = curl_url_set(url.get(), CURLUPART_URL, std::string(reference).c_str(), URL_FLAGS);
    }
    char* resolved = nullptr;
    if (status != CURLUE_OK || curl_url_get(url.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK) {
        return std::string(reference);
    }
    // Takes ownership before the string is built, so the buffer is freed even if that allocation
    // throws.
    const std::unique_ptr<char, CurlTextDeleter> owned(resolved);
    return std::string(resolved);
}

namespace {

struct HostAndPort {
    std::string host;
    std::string port;
};

std::optional<HostAndPort> host_and_port(std::string_view address) {
    const std::unique_ptr<CURLU, UrlHandleDeleter> url(curl_url());
    char* host = nullptr;
    char* port = nullptr;
    // Without flags libcurl demands a scheme it supports, so relative references end here with
    // nothing.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        return std::nullopt;
    }
    // Owned before the port is asked for, so the early return below does not leak the host.
    const std::unique_ptr<char, CurlTextDeleter> owned_host(host);
    // The flag fills in the scheme's own port when none is written: "80" for http, "443" for
    // https.
    if (curl_url_get(url.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK) {
        return std::nullopt;
    }
    const std::unique_ptr<char, CurlTextDeleter> owned_port(port);
    return HostAndPort{ascii_lowercase(host), port};
}

}  // namespace

bool same_site(std::string_view url, std::string_view site) {
    const std::optional<HostAndPort> a = host_and_port(url);
    const std::optional<HostAndPort> b = host_and_port(site);
    // Schemes are not compared themselves, but their default ports are: http and https addresses
    // of one host differ unless a written port makes them equal. Two unreadable addresses do not
    // match.
    return a && b && a->host == b->host && a->port == b->port;
}

bool is_web_address(std::string_view url) {
    const std::string folded = case_fold(trim(url));
    return folded.starts_with("http://") || folded.starts_with("https://");
}

std::string percent_encode(std::string_view text, std::string_view also_keep) {
    constexpr std::string_view hex_digits = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are encoded even if also_keep contains them, so a multi-byte
        // character is not left half encoded. With "/" kept, "ä /" becomes "%C3%A4%20/". A percent
        // sign is encoded as well unless listed, so text that is already encoded gets encoded
        // twice.
        if (is_unreserved(byte) || (byte < 0x80 && also_keep.find(c) != std::string_view::npos)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex_digits[byte >> 4U];
            encoded += hex_digits[byte & 0x0FU];
        }
    }
    return encoded;
}

bool RegexMatch::matched(std::size_t group) const {
    // Tells a group that took no part from one that matched the empty text: both read as "", but
    // only the latter has a position. A number beyond the last group throws std::out_of_range.
    return at(group).start != npos;
}

const std::string& RegexMatch::group(std::size_t group) const {
    return at(group).text;
}

std::size_t RegexMatch::start(std::size_t group) const {
    return at(group).start;
}

std::size_t RegexMatch::end(std::size_t group) const {
    return at(group).end;
}

bool RegexMatch::matched(std::string_view name) const {
    return matched(number_of(name));
}

const std::string& RegexMatch::group(std::string_view name) const {
    return group(number_of(name));
}

const RegexMatch::Group& RegexMatch::at(std::size_t group) const {
    if (group >= groups_.size()) {
        throw std::out_of_range("Keine Gruppe " + std::to_string(group) + " im regulären Ausdruck.");
    }
    return groups_[group];
}

std::size_t RegexMatch::number_of(std::string_view name) const {
    UErrorCode status = U_ZERO_ERROR;
    // Names live in the compiled pattern, not in the groups, which is why each match keeps a share
    // of it.
    const int32_t number = pattern_->groupNumberFromName(to_unicode(name), status);
    if (U_FAILURE(status) || number < 0) {
        throw std::invalid_argument("Keine Gruppe \"" + std::string(name) + "\" im regulären Ausdruck.");
    }
    return static_cast<std::size_t>(number);
}

Regex::Regex(std::string_view pattern, Flags flags) {
    // The class has flag bits of its own, which are mapped one by one; passing them straight to
    // ICU would switch on other options.
    uint32_t icu_flags = 0;
    if ((flags & CaseInsensitive) != 0) {
        icu_flags |= UREGEX_CASE_INSENSITIVE;
    }
    if ((flags & Multiline) != 0) {
        icu_flags |= UREGEX_MULTILINE;
    }
    if ((flags & DotAll) != 0) {
        icu_flags |= UREGEX_DOTALL;
    }
    if ((flags & UnicodeWords) != 0) {
        icu_flags |= UREGEX_UWORD;
    }
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    pattern_.reset(icu::RegexPattern::compile(to_unicode(pattern), icu_flags, where, status));
    if (U_FAILURE(status)) {
        pattern_.reset();
        throw std::invalid_argument("Ungültiger regulärer Ausdruck \"" + std::string(pattern) + "\" an Stelle " +
                                    std::to_string(where.offset) + ": " + u_errorName(status));
    }
}

std::optional<RegexMatch> Regex::search(std::string_view text) const {
    Utf8Matcher matcher(*pattern_, text);
    UErrorCode status = U_ZERO_ERROR;
    const bool found = matcher->find(status);
    // find also returns false on an error, so the status is checked before a false result is taken
    // as no match.
    check_regex_status(status);
    if (!found) {
        return std::nullopt;
    }
    return current_match(*matcher, text);
}

bool Regex::contains(std::string_view text) const {
    Utf8Matcher matcher(*pattern_, text);
    UErrorCode status = U_ZERO_ERROR;
    // Same search as above, but without copying the group texts, which makes it the cheaper choice
    // for a yes or no.
    const bool found = matcher->find(status);
    check_regex_status(status);
    return found;
}

std::optional<RegexMatch> Regex::full_match(std::string_view text) const {
    Utf8Matcher matcher(*pattern_, text);
    UErrorCode status = U_ZERO_ERROR;
    // matches backtracks until the whole text is covered: "a|ab" matches all of "ab", although a
    // plain search would stop at "a".
    const bool found = matcher->matches(status);
    check_regex_status(status);
    if (!found) {
        return std::nullopt;
    }
    return current_match(*matcher, text);
}

std::vector<RegexMatch> Regex::find_all(std::string_view text) const {
    Utf8Matcher matcher(*pattern_, text);
    std::vector<RegexMatch> matches;
    UErrorCode status = U_ZERO_ERROR;
    // Each find continues behind the previous match and steps on after an empty one, so the loop
    // ends. An error ends it too; the check below then throws and the matches gathered so far are
    // dropped.
    while (matcher->find(status)) {
        matches.push_back(current_match(*matcher, text));
    }
    check_regex_status(status);
    return matches;
}

std::string Regex::replace_all(std::string_view text, std::string_view replacement) const {
    Utf8Matcher matcher(*pattern_, text);
    UErrorCode status = U_ZERO_ERROR;
    // A replacement that names an unknown group sets an error status and so throws. The result is
    // built from decoded text, so ill-formed bytes come out as U+FFFD even where nothing matched.
    const icu::UnicodeString replaced = matcher->replaceAll(to_unicode(replacement), status);
    check_regex_status(status);
    std::string result;
    replaced.toUTF8String(result);
    return result;
}

RegexMatch Regex::current_match(const icu::RegexMatcher& matcher, std::string_view text) const {
    RegexMatch match;
    const int32_t count = matcher.groupCount();
    match.groups_.reserve(static_cast<std::size_t>(count) + 1);
    // groupCount leaves out group 0, hence the extra place reserved and the <= here.
    for (int32_t number = 0; number <= count; ++number) {
        UErrorCode status = U_ZERO_ERROR;
        const int64_t start = matcher.start64(number, status);
        const int64_t end = matcher.end64(number, status);
        check_regex_status(status);
        RegexMatch::Group& group = match.groups_.emplace_back();
        // ICU reports -1 for a group that took no part, and the entry then keeps its npos
        // defaults. For "(a)|(b)" on "xb", groups 0 and 2 span 1 to 2, while group 1 stays
        // unmatched.
        if (start >= 0) {
            group.start = static_cast<std::size_t>(start);
            group.end = static_cast<std::size_t>(end);
            // Cut from the caller's bytes, not from ICU's decoded view, so ill-formed bytes are
            // kept as they were.
            group.text = text.substr(group.start, group.end - group.start);
        }
    }
    match.pattern_ = pattern_;
    return match;
}

const Regex& static_regex(std::string_view pattern, Regex::Flags flags) {
    // Every call compiles and allocates anew and nothing frees it, so call this once per pattern
    // to initialise a static, not once per search.
    return *new Regex(pattern, flags);
}

}  // namespace tevlo::text
