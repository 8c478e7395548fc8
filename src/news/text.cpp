/*
 * Implements the text helpers on top of ICU, OpenSSL and libcurl. Trimming and collapsing walk the
 * UTF-8 bytes one code point at a time and copy the remaining pieces unchanged. Case folding and
 * word search convert to ICU's UTF-16 strings instead. Addresses are resolved by libcurl's URL
 * parser, and the reference itself is the answer whenever that fails.
 */
#include "news/text.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace tevlo::news {
namespace {

// Ill-formed UTF-8 decodes to a negative value, which is never whitespace, so
// trimming leaves such bytes alone.
UChar32 next_code_point(std::string_view text, std::size_t& pos) {
    // Needs pos to be inside the text. U8_NEXT moves on by at least one byte even at ill-formed
    // input, so the loops that call this come to an end.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    auto index = static_cast<int64_t>(pos);
    UChar32 c = 0;
    U8_NEXT(bytes, index, length, c);
    pos = static_cast<std::size_t>(index);
    return c;
}

bool is_space(UChar32 c) {
    return c >= 0 && is_unicode_space(static_cast<char32_t>(c));
}

// Letters and numbers by Unicode category, so "ß" counts as a word character just as "s" does.
bool is_word_char(UChar32 c) {
    return c == '_' || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Ill-formed sequences become U+FFFD, so text that passes through here may not come back byte for
// byte.
icu::UnicodeString to_unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// Any scheme with an authority resolves; blanks and non-ASCII bytes are
// percent-encoded the same way in absolute and relative references, while
// existing escapes stay as they are.
constexpr unsigned int URL_FLAGS = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE;

}  // namespace

bool is_unicode_space(char32_t c) {
    return (c >= 0x1C && c <= 0x1F) || u_isUWhiteSpace(static_cast<UChar32>(c));
}

// One forward pass remembers where the first non-space starts and where the last one ends. For "
// a b " that is 2 and 5, which gives "a b". A begin still at npos means there was nothing but
// whitespace.
std::string trim(std::string_view text) {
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

// `piece` holds the start of the current word, or npos between words. Whitespace closes a word,
// and a blank is added only before the second and later ones, so neither end gets one.
std::string collapse_whitespace(std::string_view text) {
    std::string result;
    std::size_t piece = std::string_view::npos;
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
    // Closes a word that reaches the end of the text; after trailing whitespace it does nothing.
    finish_piece(text.size());
    return result;
}

// Folding can change the length, as "ß" becomes "ss", so positions in the result do not fit the
// original text.
std::string case_fold(std::string_view text) {
    std::string folded;
    to_unicode(text).foldCase(U_FOLD_CASE_DEFAULT).toUTF8String(folded);
    return folded;
}

bool contains_whole_word(std::string_view text, std::string_view word) {
    if (word.empty()) {
        return false;
    }
    const icu::UnicodeString haystack = to_unicode(text);
    const icu::UnicodeString needle = to_unicode(word);
    // A hit inside a longer word does not end the search: in "ratssitzung sitzung" the hit at 4 is
    // rejected for the "s" before it, and the one at 12 is accepted.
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
        // High half of the byte first, so 0xAF gives "af".
        hex += hex_digits[byte >> 4U];
        hex += hex_digits[byte & 0x0FU];
    }
    return hex;
}

// The handle is loaded with the base first; setting the reference on the same handle makes libcurl
// resolve it against that. With the base path /a/b, "c" leads to /a/c.
std::string resolve_url(std::string_view base, std::string_view reference) {
    const std::unique_ptr<CURLU, UrlHandleDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(base).c_str(), URL_FLAGS) != CURLUE_OK) {
        return std::string(reference);
    }
    CURLUcode status = CURLUE_OK;
    if (reference.empty() || reference.front() == '#') {
        // libcurl takes these for relative paths and would drop the base's last
        // segment and query; they only replace the fragment.
        const std::string fragment(reference.empty() ? reference : reference.substr(1));
        // A null pointer removes the part, so an empty reference or a lone "#" gives the base
        // without its fragment.
        status = curl_url_set(url.get(), CURLUPART_FRAGMENT, fragment.empty() ? nullptr : fragment.c_str(),
                              URL_FLAGS);
    } else {
        status = curl_url_set(url.get(), CURLUPART_URL, std::string(reference).c_str(), URL_FLAGS);
    }
    char* resolved = nullptr;
    if (status != CURLUE_OK || curl_url_get(url.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK) {
        return std::string(reference);
    }
    // Takes ownership before the copy, so libcurl's text is freed even if building the string
    // throws.
    const std::unique_ptr<char, CurlTextDeleter> owned(resolved);
    return std::string(resolved);
}

}  // namespace tevlo::news
