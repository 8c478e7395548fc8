/*
 * Pins down the text helpers: white space, case folding, whole-word search, hashing, address
 * handling and the Regex wrapper. Text is UTF-8 and match positions are counted in bytes, so
 * several rows carry ill-formed bytes to show what becomes of them. Most tests loop over a table
 * and stream the input into the failure message; single checks use ASSERT where later lines read
 * the result.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::text {
namespace {

TEST(TextHelpers, UnicodeSpaceCoversWhiteSpaceAndFileSeparators) {
    for (const char32_t c : {U' ', U'\t', U'\n', U'\v', U'\f', U'\r', U'\x1C', U'\x1F', U'\u0085', U'\u00A0',
                             U'\u1680', U'\u2007', U'\u2028', U'\u202F', U'\u3000'}) {
        EXPECT_TRUE(is_unicode_space(c)) << static_cast<unsigned>(c);
    }
    // Characters easily taken for spaces: U+001B lies just below the file separators, and U+200B,
    // U+180E and U+FEFF are invisible but not white space.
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
    // trim leaves inner white space as it is, while collapse_whitespace trims too and turns each
    // inner run into one ASCII space: the no-break space plus space between Kiel and Nord becomes
    // a single one.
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
    // Full folding can change the length: ß becomes ss, and İ grows from two bytes to three.
    // Offsets found in folded text therefore need not fit the original. Both small sigmas fold to
    // the same letter, so a word matches in either spelling.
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
    // A neighbour blocks the match if it is a letter or digit, Latin or not, or an underscore;
    // hyphens, brackets, spaces and emoji do not. The neighbour has to be decoded as a whole
    // character, as 𝐀 takes four bytes. An empty word is not found, even in a non-empty text.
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
    // The length is given because a string_view made from the literal alone would stop at the zero
    // byte and hash just the a.
    EXPECT_EQ(sha256_hex(std::string_view("a\0b", 3)),
              "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138");
}

TEST(UrlResolve, ReferencesAgainstSiteRoot) {
    constexpr std::string_view base = "https://news.tevlo.example/";
    struct Case {
        std::string_view reference;
        std::string_view resolved;
    };
    // Surplus .. steps stop at the root, and a bare host gains a slash. Characters that need
    // encoding get lower-case escapes, while escapes already present stay as written: ß becomes
    // %c3%9f, but %C3%9F and %41 are left alone.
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
    // An empty reference keeps path and query but loses the fragment. A relative name replaces the
    // last segment, so bild.jpg takes the place of seite, and ../ from /titel/ ends at the root.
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
    // Without a usable base even an absolute address comes back as given.
    EXPECT_EQ(resolve_url("", "https://news.tevlo.example/titel/"), "https://news.tevlo.example/titel/");
}

TEST(TextPercentEncode, KeepsUnreservedAndListedAscii) {
    struct Case {
        std::string_view text;
        std::string_view also_keep;
        std::string_view encoded;
    };
    // Each byte outside the kept set becomes a percent sign and two upper-case hex digits, unlike
    // the lower-case ones of resolve_url: € has three bytes and gives three escapes. A slash is
    // encoded unless also_keep names it.
    const std::vector<Case> cases = {
        {"", "", ""},
        {"AZaz09-._~", "", "AZaz09-._~"},
        {"neue straße/seite 2", "", "neue%20stra%C3%9Fe%2Fseite%202"},
        {"neue straße/seite 2", "/", "neue%20stra%C3%9Fe/seite%202"},
        {"€ 100% 'x'\n", "", "%E2%82%AC%20100%25%20%27x%27%0A"},
        {"a,b;c", ",", "a,b%3Bc"},
        // Only ASCII can be kept; bytes are encoded as they are, even ill-formed ones.
        {"ä\xFF", "ä\xFF", "%C3%A4%FF"},
        {std::string_view("a\0b", 3), "", "a%00b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percent_encode(c.text, c.also_keep), c.encoded) << c.text;
    }
}

TEST(Regex, SearchGivesGroupsAndByteOffsets) {
    const Regex time(R"((\d{1,2}):(\d{2})(?:\s*(Uhr))?)");
    // "Müll: " takes seven bytes in UTF-8.
    const std::string text = "Müll: 9:05 und 10:30 Uhr";

    const std::optional<RegexMatch> first = time.search(text);
    ASSERT_TRUE(first);
    // Group 0, the whole match, counts too, so three groups in the pattern give four.
    ASSERT_EQ(first->size(), 4U);
    EXPECT_EQ(first->group(), "9:05");
    EXPECT_EQ(first->start(), 7U);
    // The match begins after seven bytes and 9:05 adds four; group 2 starts behind the 9 and the
    // colon, at 7 + 2 = 9.
    EXPECT_EQ(first->end(), 11U);
    EXPECT_EQ(first->group(1), "9");
    EXPECT_EQ(first->start(2), 9U);
    // A group that took no part in the match.
    EXPECT_FALSE(first->matched(3));
    // An unmatched group reads as empty text, so matched or npos is needed to tell it from a group
    // that matched nothing.
    EXPECT_EQ(first->group(3), "");
    EXPECT_EQ(first->start(3), RegexMatch::npos);
    EXPECT_THROW(static_cast<void>(first->group(4)), std::out_of_range);

    const std::vector<RegexMatch> all = time.find_all(text);
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[1].group(), "10:30 Uhr");
    EXPECT_EQ(all[1].group(3), "Uhr");
    // Byte offsets fit std::string::substr directly; cutting from group 1 to group 2 leaves out
    // the Uhr that belongs to the whole match.
    EXPECT_EQ(text.substr(all[1].start(1), all[1].end(2) - all[1].start(1)), "10:30");

    EXPECT_FALSE(time.search("keine Zeit"));
    EXPECT_TRUE(time.find_all("").empty());
}

TEST(Regex, NamedGroups) {
    const Regex date(R"((?<day>\d{1,2})\.(?<month>\d{1,2})\.(?<year>\d{4})?)");
    const std::optional<RegexMatch> match = date.search("am 5.12. um 9");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->group("day"), "5");
    EXPECT_EQ(match->group("month"), "12");
    EXPECT_FALSE(match->matched("year"));
    EXPECT_EQ(match->group("year"), "");
    // An unknown name throws invalid_argument, whereas a group number that is too high throws
    // out_of_range.
    EXPECT_THROW(static_cast<void>(match->group("hour")), std::invalid_argument);
}

TEST(Regex, ClassesHaveUnicodeMeaning) {
    struct Case {
        std::string_view pattern;
        std::string_view text;
        bool found;
    };
    // \d takes Arabic digits but not the superscript ², and \w takes ß. Since ä is a word
    // character, no boundary lies between it and 12, whereas € leaves one.
    const std::vector<Case> cases = {
        {R"(^\d+$)", "2024", true},
        {R"(^\d+$)", "٢٠٢٤", true},
        {R"(^\d+$)", "²", false},
        {R"(^\w+$)", "Straße_1", true},
        {R"(^\w+$)", "Straße-1", false},
        {R"(a\sb)", "a\u00A0b", true},
        {R"(a\sb)", "a\u2003b", true},
        {R"(a\sb)", "a\u200Bb", false},
        {R"(\bStraße\b)", "Neue Straße.", true},
        {R"(\bStra\b)", "Straße", false},
        {R"(\bUhr\b)", "9 Uhrzeit", false},
        {R"(\b12\b)", "ä12", false},
        {R"(\b12\b)", "€12", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Regex(c.pattern).contains(c.text), c.found) << c.pattern << " / " << c.text;
    }
}

TEST(Regex, Options) {
    EXPECT_FALSE(Regex("uhr").contains("9 UHR"));
    EXPECT_TRUE(Regex("uhr", Regex::CaseInsensitive).contains("9 UHR"));
    EXPECT_TRUE(Regex("ärger", Regex::CaseInsensitive).contains("ÄRGER"));

    EXPECT_FALSE(Regex("^b").contains("a\nb"));
    EXPECT_TRUE(Regex("^b", Regex::Multiline).contains("a\nb"));
    // Needs both options at once: Multiline lets ^ and $ match at the line breaks around b, and
    // CaseInsensitive lets B match it.
    EXPECT_TRUE(Regex("^B$", Regex::Multiline | Regex::CaseInsensitive).contains("a\nb\nc"));

    EXPECT_FALSE(Regex("a.b").contains("a\nb"));
    EXPECT_TRUE(Regex("a.b", Regex::DotAll).contains("a\nb"));

    // By the word break rules "9.05" is one word.
    EXPECT_TRUE(Regex(R"(\b9\b)").contains("9.05"));
    EXPECT_FALSE(Regex(R"(\b9\b)", Regex::UnicodeWords).contains("9.05"));
}

TEST(Regex, FullMatchNeedsTheWholeText) {
    const Regex year(R"(\d{4})");
    EXPECT_TRUE(year.full_match("2024"));
    EXPECT_FALSE(year.full_match("20245"));
    EXPECT_FALSE(year.full_match(" 2024"));
    EXPECT_FALSE(year.full_match(""));
    EXPECT_TRUE(year.search("x2024y"));

    // An empty match is still a match: the optional holds a value with start and end 0, unlike the
    // empty optional of a failure.
    const std::optional<RegexMatch> empty = Regex("x*").full_match("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->start(), 0U);
    EXPECT_EQ(empty->end(), 0U);
}

TEST(Regex, ReplaceAll) {
    struct Case {
        std::string_view pattern;
        std::string_view replacement;
        std::string_view text;
        std::string_view result;
    };
    // In the replacement $1 and ${z} insert groups and \$ stands for a plain dollar sign. Groups
    // are taken anew for each match, so 1.5 gives 5/1 and then 12.10 gives 10/12.
    const std::vector<Case> cases = {
        {R"(\s+)", " ", "a \u00A0 b\tc", "a b c"},
        {R"((\d+)\.(\d+))", "$2/$1", "1.5 und 12.10", "5/1 und 10/12"},
        {R"((?<z>\d))", "<${z}>", "a1b2", "a<1>b<2>"},
        {"ß", "ss", "Straße", "Strasse"},
        {"x", R"(\$)", "axb", "a$b"},
        {"x", "y", "", ""},
        {"x", "y", "abc", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Regex(c.pattern).replace_all(c.text, c.replacement), c.result) << c.pattern << " / " << c.text;
    }
}

TEST(Regex, InvalidPatternIsRefusedAtConstruction) {
    // Besides unclosed and dangling syntax, this covers a repeat whose minimum exceeds its maximum
    // and a reference to a group that does not exist.
    for (const std::string_view pattern : {"(", "[a-", "a{2,1}", R"(\k<fehlt>)", "*"}) {
        EXPECT_THROW(Regex{pattern}, std::invalid_argument) << pattern;
    }
}

TEST(Regex, IllFormedUtf8KeepsByteOffsets) {
    const std::string text = "\xFF\xC3 12 \xE2\x82";
    const std::optional<RegexMatch> number = Regex(R"(\d+)").search(text);
    ASSERT_TRUE(number);
    EXPECT_EQ(number->group(), "12");
    // Two broken bytes and a space come before the digits, so 12 starts at byte 3.
    EXPECT_EQ(number->start(), 3U);
    EXPECT_EQ(Regex(R"(\d)").find_all(text).size(), 2U);
}

TEST(SameSite, HostAndPortMustMatch) {
    // Hosts compare without regard to case and as a whole, so a longer name that begins with the
    // right one is refused. A missing port means the scheme's default: 443 written out equals
    // plain https, while http differs.
    const struct {
        std::string_view url;
        bool same;
    } cases[] = {
        {"https://news.tevlo.example/artikel/", true},
        {"https://NEWS.tevlo.example:443/x?y#z", true},
        {"http://news.tevlo.example/artikel/", false},
        {"https://news.tevlo.example:8443/artikel/", false},
        {"https://intern.tevlo.example/", false},
        {"http://127.0.0.1:9/intern/", false},
        {"https://news.tevlo.example.evil.example/", false},
        {"kein link", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_site(c.url, "https://news.tevlo.example/"), c.same) << c.url;
    }
    EXPECT_TRUE(same_site("http://127.0.0.1:8765/a/", "http://127.0.0.1:8765/"));
    EXPECT_FALSE(same_site("http://127.0.0.1:8766/a/", "http://127.0.0.1:8765/"));
}

}  // namespace
}  // namespace tevlo::text
