/*
 * Covers the text and address helpers that the news code builds on. Trimming, whitespace
 * collapsing, case folding and whole-word search work on UTF-8 and follow Unicode, so many cases
 * use characters outside ASCII, and some use broken bytes. The digest is compared with known
 * SHA-256 values. Address resolution is tried against a site root, a page with a query and an
 * unusable base; references it can't resolve come back as they were.
 */
#include "news/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tevlo::news {
namespace {

TEST(TextHelpers, UnicodeSpaceCoversWhiteSpaceAndFileSeparators) {
    // Goes beyond the Unicode White_Space property by also accepting the control characters from
    // U+001C to U+001F.
    for (const char32_t c : {U' ', U'\t', U'\n', U'\v', U'\f', U'\r', U'\x1C', U'\x1F', U'\u0085', U'\u00A0',
                             U'\u1680', U'\u2007', U'\u2028', U'\u202F', U'\u3000'}) {
        EXPECT_TRUE(is_unicode_space(c)) << static_cast<unsigned>(c);
    }
    // U+001B lies just below that range. U+200B, U+180E and U+FEFF are invisible or look like
    // spaces, but Unicode doesn't class them as white space.
    for (const char32_t c : {U'a', U'_', U'\x1B', U'\u200B', U'\u180E', U'\uFEFF', U'\U0001F600'}) {
        EXPECT_FALSE(is_unicode_space(c)) << static_cast<unsigned>(c);
    }
}

TEST(TextHelpers, TrimAndCollapseWhitespace) {
    struct Case {
        std::string_view input;
        std::string_view trimmed;
        std::string_view collapsed;
    };
    // Trimming leaves the inside alone, while collapsing turns each inner run, even a single
    // no-break space or line separator, into one ASCII space. In the last case the stray lead byte
    // 0xC3 must not swallow the blank after it, which still has to be trimmed.
    const std::vector<Case> cases = {
        {"", "", ""},
        {" \t\n ", "", ""},
        {"Kiel", "Kiel", "Kiel"},
        {"  Neue   Straße  ", "Neue   Straße", "Neue Straße"},
        {"\u00A0Kiel\u00A0 Nord\u2003", "Kiel\u00A0 Nord", "Kiel Nord"},
        {"\x1C\x1Fx y\r\n\v\f", "x y", "x y"},
        {"\u3000東京\u2028大阪\u0085", "東京\u2028大阪", "東京 大阪"},
        // Zero-width space and byte order mark are not whitespace.
        {"\u200B a \uFEFF", "\u200B a \uFEFF", "\u200B a \uFEFF"},
        // Ill-formed bytes are kept as they are.
        {" \xFF a\xC3 ", "\xFF a\xC3", "\xFF a\xC3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim(c.input), c.trimmed) << c.input;
        EXPECT_EQ(collapse_whitespace(c.input), c.collapsed) << c.input;
    }
}

TEST(TextHelpers, CaseFoldIsFullFolding) {
    struct Case {
        std::string_view input;
        std::string_view folded;
    };
    // Folding can change the length: ß becomes ss and the ligature ﬁ becomes two letters. Both the
    // capital sigma and the final ς become σ, so a word matches in either spelling. The dotted
    // capital İ becomes an i followed by a combining dot.
    const std::vector<Case> cases = {
        {"Straße", "strasse"},
        {"STRASSE", "strasse"},
        {"ÄÖÜ äöü", "äöü äöü"},
        {"ΌΣΟΣ", "όσοσ"},
        {"όσος", "όσοσ"},
        {"ﬁnden", "finden"},
        {"İ", "i\u0307"},
        {"Koch (M/W/D) 12.05.2025", "koch (m/w/d) 12.05.2025"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(case_fold(c.input), c.folded) << c.input;
    }
}

TEST(TextWholeWord, WordNeedsNonWordNeighbours) {
    struct Case {
        std::string_view text;
        std::string_view word;
        bool found;
    };
    // Letters and digits of any script and the underscore continue a word, while a hyphen, a
    // no-break space or an emoji ends it. The neighbour before a match may be several bytes long,
    // as with the four-byte 𝐀, so looking at single bytes isn't enough. An empty word is not found
    // anywhere.
    const std::vector<Case> cases = {
        {"koch gesucht", "koch", true},
        {"gesucht: koch", "koch", true},
        {"koch", "koch", true},
        {"(koch)", "koch", true},
        {"koch-in", "koch", true},
        {"koch\u00A0gesucht", "koch", true},
        {"koch😀", "koch", true},
        {"kochkurs", "koch", false},
        {"mittagskoch", "koch", false},
        {"koch_in", "koch", false},
        {"koch2", "koch", false},
        {"kochä", "koch", false},
        {"ækoch", "koch", false},
        {"東京koch", "koch", false},
        {"koch٣", "koch", false},
        {"𝐀koch", "koch", false},
        // A later occurrence counts when an earlier one is inside a word.
        {"kochkurs für den koch", "koch", true},
        {"neuer bürgermeister gewählt", "bürgermeister gewählt", true},
        {"bürgermeisterin", "bürgermeister", false},
        {"", "koch", false},
        {"koch", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contains_whole_word(c.text, c.word), c.found) << c.text << " / " << c.word;
    }
}

TEST(TextSha256, KnownDigests) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The length is given because a string_view made from the bare literal would end at the null
    // byte, and "a" would be hashed instead of three bytes.
    EXPECT_EQ(sha256_hex(std::string_view("a\0b", 3)),
              "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138");
}

TEST(UrlResolve, ReferencesAgainstSiteRoot) {
    constexpr std::string_view base = "https://news.tevlo.example/";
    struct Case {
        std::string_view reference;
        std::string_view resolved;
    };
    // Going up with ../ stops at the root. Characters that need escaping are written with
    // lower-case hex digits, but escapes already present stay untouched: %C3%9F keeps its capitals
    // and %41 is not decoded to A.
    const std::vector<Case> cases = {
        {"titel/", "https://news.tevlo.example/titel/"},
        {"/titel?replytocom=5#respond", "https://news.tevlo.example/titel?replytocom=5#respond"},
        {"../../titel/./bild.jpg", "https://news.tevlo.example/titel/bild.jpg"},
        {"//cdn.example/bild.jpg", "https://cdn.example/bild.jpg"},
        {"https://andere.example/a/../b?q=1#f", "https://andere.example/b?q=1#f"},
        {"https://andere.example", "https://andere.example/"},
        {"http://andere.example:8080/x", "http://andere.example:8080/x"},
        {"?p=2", "https://news.tevlo.example/?p=2"},
        {"#respond", "https://news.tevlo.example/#respond"},
        // Absolute and relative forms of one address come out alike.
        {"/straße/", "https://news.tevlo.example/stra%c3%9fe/"},
        {"https://news.tevlo.example/straße/", "https://news.tevlo.example/stra%c3%9fe/"},
        {"/neue straße/", "https://news.tevlo.example/neue%20stra%c3%9fe/"},
        {"/stra%C3%9Fe/?s=%41", "https://news.tevlo.example/stra%C3%9Fe/?s=%41"},
        // Not resolvable: the reference comes back unchanged.
        {"mailto:redaktion@tevlo.example", "mailto:redaktion@tevlo.example"},
        {"javascript:void(0)", "javascript:void(0)"},
        {"http://[kaputt/", "http://[kaputt/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve_url(base, c.reference), c.resolved) << c.reference;
    }
}

TEST(UrlResolve, ReferencesAgainstPageWithQuery) {
    constexpr std::string_view base = "https://news.tevlo.example/titel/seite?nr=2#oben";
    struct Case {
        std::string_view reference;
        std::string_view resolved;
    };
    // An empty reference keeps the page's query and drops its fragment. A query alone replaces the
    // query, and a file name replaces the last path segment, "seite". From /titel/ one step up is
    // the root.
    const std::vector<Case> cases = {
        {"", "https://news.tevlo.example/titel/seite?nr=2"},
        {"#comment-12", "https://news.tevlo.example/titel/seite?nr=2#comment-12"},
        {"?nr=3", "https://news.tevlo.example/titel/seite?nr=3"},
        {"bild.jpg", "https://news.tevlo.example/titel/bild.jpg"},
        {"../", "https://news.tevlo.example/"},
        {"/", "https://news.tevlo.example/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve_url(base, c.reference), c.resolved) << c.reference;
    }
}

TEST(UrlResolve, UnusableBaseLeavesReferenceAlone) {
    EXPECT_EQ(resolve_url("keine adresse", "/titel/"), "/titel/");
    // Even an absolute address, which needs no base, is handed back as given when the base can't
    // be parsed.
    EXPECT_EQ(resolve_url("", "https://news.tevlo.example/titel/"), "https://news.tevlo.example/titel/");
}

}  // namespace
}  // namespace tevlo::news
