/*
 * Pins down how dates and times are read from German page text, ISO 8601 values, stored JSON maps
 * and JSON-LD. Most tests are a table of cases run in a loop, with the input streamed into the
 * failure message so that the failing row can be told. The expected pairs hold an ISO value cut to
 * the minute and a German display text; both empty means nothing usable. Results that convert an
 * offset rest on the process time zone, which has to be set before the tests run.
 */
#include "text/dates.h"

#include "core/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tevlo::text {

// Lets GoogleTest print a failing pair in the notation of the case tables. It must stay outside
// the unnamed namespace, since GoogleTest finds it by argument-dependent lookup in the namespace
// of DateTimePair.
void PrintTo(const DateTimePair& pair, std::ostream* out) {
    *out << "{\"" << pair.iso << "\", \"" << pair.text << "\"}";
}

namespace {

// The test program runs with TZ=Europe/Berlin.

TEST(DateText, ExplicitTime) {
    struct Case {
        std::string_view text;
        bool found;
    };
    // A colon makes a time by itself if it has one or two hour digits and exactly two minute
    // digits; a full stop needs Uhr as a whole word after the minutes. The range is not looked at
    // here, so 25:70 counts as a time.
    const std::vector<Case> cases = {
        {"10:15", true},
        {"ab 9:05", true},
        {"10:15:30", true},
        {"um 9.05 Uhr", true},
        {"9.05uhr", true},
        {"9.05 UHR", true},
        {"9.05\u00A0Uhr", true},
        {"9:05Uhr", true},
        {"25:70", true},
        {"9.05", false},
        {"9,05 Uhr", false},
        {"9.05 Uhren", false},
        {"9:5", false},
        {"123:45", false},
        {"1:234", false},
        // The hour is glued to the letter T, so no word boundary precedes it.
        {"2024-05-01T10:30", false},
        {"Uhr", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_text_contains_explicit_time(c.text), c.found) << c.text;
    }
}

TEST(DateText, TimeFromText) {
    struct Case {
        std::string_view text;
        std::pair<int, int> time;
    };
    // Times out of range come out as 23:59 instead of being refused. Without a time the result is
    // {0, 0}, the same as for midnight, so it takes _text_contains_explicit_time to tell the two
    // apart.
    const std::vector<Case> cases = {
        {"9.05 Uhr", {9, 5}},
        {"9:05 Uhr", {9, 5}},
        {"10:15 und 11:20", {10, 15}},
        // A time with Uhr wins over an earlier one without.
        {"ab 10:15, Ende 11.30 Uhr", {11, 30}},
        {"25:70", {23, 59}},
        {"99.99 Uhr", {23, 59}},
        {"9.05", {0, 0}},
        {"keine Zeit", {0, 0}},
        {"", {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_parse_time_from_text(c.text), c.time) << c.text;
    }
}

TEST(DateText, PublicationDatetime) {
    struct Case {
        std::string_view text;
        DateTimePair expected;
    };
    // With a time the ISO value carries it and the display text ends in Uhr; without one they show
    // T00:00 and the bare date. The weekday is not checked: 5 May 2024 was a Sunday, yet the first
    // row with Montag is read. A first match that is no real date ends the search, so in the row
    // with 31.02.2024 the later 5. Mai is not tried.
    const std::vector<Case> cases = {
        {"Montag, 5. Mai 2024", {"2024-05-05T00:00", "05.05.2024"}},
        {"5. März 2024, 10:15", {"2024-03-05T10:15", "05.03.2024 10:15 Uhr"}},
        {"5. Maerz 2024 10:15", {"2024-03-05T10:15", "05.03.2024 10:15 Uhr"}},
        {"5. MÄRZ 2024", {"2024-03-05T00:00", "05.03.2024"}},
        {"5. mai 2024", {"2024-05-05T00:00", "05.05.2024"}},
        {"5.Mai 2024", {"2024-05-05T00:00", "05.05.2024"}},
        {"5. Mrz 2024", {"2024-03-05T00:00", "05.03.2024"}},
        {"24. DEZ 2024 18:00 Uhr", {"2024-12-24T18:00", "24.12.2024 18:00 Uhr"}},
        {"1.5.2024 um 9.05 Uhr", {"2024-05-01T09:05", "01.05.2024 09:05 Uhr"}},
        {"01.05.2024", {"2024-05-01T00:00", "01.05.2024"}},
        {"10.05.2024 25:70", {"2024-05-10T23:59", "10.05.2024 23:59 Uhr"}},
        {"10:15, 05.03.2024", {"2024-03-05T10:15", "05.03.2024 10:15 Uhr"}},
        {"05.03.2024 ab 10:15 bis 11.30 Uhr", {"2024-03-05T11:30", "05.03.2024 11:30 Uhr"}},
        // The time is shown whenever it is taken.
        {"05.03.2024 9:05Uhr", {"2024-03-05T09:05", "05.03.2024 09:05 Uhr"}},
        // Without Uhr a full stop does not make a time.
        {"05.03.2024 9.05", {"2024-03-05T00:00", "05.03.2024"}},
        // Whitespace of any kind is collapsed first.
        {"  5.\u00A0Mai\u00A0 2024\n um 9.05\u00A0Uhr ", {"2024-05-05T09:05", "05.05.2024 09:05 Uhr"}},
        // Full stops may repeat only before the year.
        {"5.5.2024", {"2024-05-05T00:00", "05.05.2024"}},
        {"5.5...2024", {"2024-05-05T00:00", "05.05.2024"}},
        {"5.52024", {"2024-05-05T00:00", "05.05.2024"}},
        {"5..5.2024", {"", "5..5.2024"}},
        // A numeric date anywhere wins over a month-name date.
        {"Am 5. Mai 2024 (aktualisiert 06.05.2024)", {"2024-05-06T00:00", "06.05.2024"}},
        {"29.02.2024", {"2024-02-29T00:00", "29.02.2024"}},
        {"01.01.0001", {"0001-01-01T00:00", "01.01.0001"}},
        {"١٥.٠٣.٢٠٢٤", {"2024-03-15T00:00", "15.03.2024"}},
        // A longer run of digits can still hold a date: day 3, month 2, year 245.
        {"05.03.20245", {"0245-02-03T00:00", "03.02.0245"}},
        // Not readable: the collapsed text is kept.
        {"5. Okt. 2024", {"", "5. Okt. 2024"}},
        {"5. Sept 2024", {"", "5. Sept 2024"}},
        {"5. Mär 2024", {"", "5. Mär 2024"}},
        {"5. Straße 2024", {"", "5. Straße 2024"}},
        {"5. Mai2024", {"", "5. Mai2024"}},
        {"5. Foo 2024, 6. Mai 2024", {"", "5. Foo 2024, 6. Mai 2024"}},
        {"31.02.2024 10:00", {"", "31.02.2024 10:00"}},
        {"31.02.2024 10:00, 5. Mai 2024", {"", "31.02.2024 10:00, 5. Mai 2024"}},
        {"31. Februar 2024", {"", "31. Februar 2024"}},
        {"29.02.2023", {"", "29.02.2023"}},
        {"0.5.2024", {"", "0.5.2024"}},
        {"01.13.2024", {"", "01.13.2024"}},
        {"01.01.0000", {"", "01.01.0000"}},
        {"99999999999.5.2024", {"", "99999999999.5.2024"}},
        {"12.05.", {"", "12.05."}},
        {"Heute, 12:30 Uhr", {"", "Heute, 12:30 Uhr"}},
        {" vor 2\u00A0Stunden ", {"", "vor 2 Stunden"}},
        {"", {"", ""}},
        {" \u00A0\n", {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_publication_datetime(c.text), c.expected) << c.text;
    }
}

// Pins the accepted spellings: extended and basic dates, week dates, T or a space before the time,
// and a comma or full stop before the fraction. A week without a day means its Monday, so 2024-W18
// is 29 April.
TEST(DateIso, ReadableValues) {
    struct Case {
        std::string_view value;
        DateTimePair expected;
    };
    // A value with an offset goes to UTC and then to Berlin time: 12:00+0530 is 06:30 UTC and so
    // 08:30 in summer, while 10:00Z in January gives 11:00. Unlike in free text, a bare date is
    // shown with 00:00 Uhr. In the night summer time ends, 00:30Z and 01:30Z both give 02:30, once
    // with two hours' offset and once with one.
    const std::vector<Case> cases = {
        {"2024-05-01T08:00:00Z", {"2024-05-01T10:00", "01.05.2024 10:00 Uhr"}},
        {"2024-05-01", {"2024-05-01T00:00", "01.05.2024 00:00 Uhr"}},
        // Seconds and fractions are cut, not rounded.
        {"2024-05-01T10:15:59.999999", {"2024-05-01T10:15", "01.05.2024 10:15 Uhr"}},
        {"2024-05-01T10:15:59,5+02:00", {"2024-05-01T10:15", "01.05.2024 10:15 Uhr"}},
        {"2024-05-01T08", {"2024-05-01T08:00", "01.05.2024 08:00 Uhr"}},
        {"2024-05-01 08:00:00+00:00", {"2024-05-01T10:00", "01.05.2024 10:00 Uhr"}},
        {"\u00A0 2024-05-01T10:00 \n", {"2024-05-01T10:00", "01.05.2024 10:00 Uhr"}},
        // Without an offset the value is local time already, also in winter.
        {"2024-01-15T10:00", {"2024-01-15T10:00", "15.01.2024 10:00 Uhr"}},
        {"2024-01-15T10:00Z", {"2024-01-15T11:00", "15.01.2024 11:00 Uhr"}},
        {"2024-05-01T12:00+02", {"2024-05-01T12:00", "01.05.2024 12:00 Uhr"}},
        {"2024-05-01T12:00+0530", {"2024-05-01T08:30", "01.05.2024 08:30 Uhr"}},
        {"2024-05-01T12:00-00:00", {"2024-05-01T14:00", "01.05.2024 14:00 Uhr"}},
        // Offsets that move the day, month or year.
        {"2024-05-01T01:00+05:00", {"2024-04-30T22:00", "30.04.2024 22:00 Uhr"}},
        {"2024-12-31T23:30:00-01:00", {"2025-01-01T01:30", "01.01.2025 01:30 Uhr"}},
        {"2024-02-29T23:30Z", {"2024-03-01T00:30", "01.03.2024 00:30 Uhr"}},
        // Around the change to and from summer time.
        {"2024-03-31T00:59:59Z", {"2024-03-31T01:59", "31.03.2024 01:59 Uhr"}},
        {"2024-03-31T01:00:00Z", {"2024-03-31T03:00", "31.03.2024 03:00 Uhr"}},
        {"2024-10-27T00:30Z", {"2024-10-27T02:30", "27.10.2024 02:30 Uhr"}},
        {"2024-10-27T01:30Z", {"2024-10-27T02:30", "27.10.2024 02:30 Uhr"}},
        // Basic forms.
        {"20240501", {"2024-05-01T00:00", "01.05.2024 00:00 Uhr"}},
        {"20240501T0815", {"2024-05-01T08:15", "01.05.2024 08:15 Uhr"}},
        {"20240501T081500Z", {"2024-05-01T10:15", "01.05.2024 10:15 Uhr"}},
        {"2024-05-01T081500+0200", {"2024-05-01T08:15", "01.05.2024 08:15 Uhr"}},
        // Week dates; week 1 holds the year's first Thursday.
        {"2024-W18-3", {"2024-05-01T00:00", "01.05.2024 00:00 Uhr"}},
        {"2024W183", {"2024-05-01T00:00", "01.05.2024 00:00 Uhr"}},
        {"2024-W18", {"2024-04-29T00:00", "29.04.2024 00:00 Uhr"}},
        {"2024-W18-3T10:00Z", {"2024-05-01T12:00", "01.05.2024 12:00 Uhr"}},
        {"2025-W01-1", {"2024-12-30T00:00", "30.12.2024 00:00 Uhr"}},
        {"2020-W53-5", {"2021-01-01T00:00", "01.01.2021 00:00 Uhr"}},
        // The ends of the four-digit years.
        {"0001-01-01T00:00", {"0001-01-01T00:00", "01.01.0001 00:00 Uhr"}},
        {"9999-12-31T23:59:59", {"9999-12-31T23:59", "31.12.9999 23:59 Uhr"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_parse_iso_datetime_value(c.value), c.expected) << c.value;
    }
}

TEST(DateIso, UnreadableValuesGiveNothing) {
    // The value has to be valid as a whole: there is no fallback to a readable part. 2024-W53-1
    // fails because 2024 has 52 weeks, and 00:30+05:00 on the first day of year 1 lies in year 0
    // once converted. Full-width digits are refused here, although the free-text reader takes
    // Arabic ones.
    for (const std::string_view value : {
             "", "  ", "heute", "10:00", "2024-05", "2024-5-1", "２０２４-05-01",
             // Out of range.
             "2024-13-01", "2024-02-30", "2023-02-29", "0000-01-01", "2024-05-01T24:00", "2024-05-01T23:60",
             "2024-05-01T10:00:60", "2024-05-01T10:00+24:00", "2024-05-01T10:00+01:60", "2024-W53-1",
             "2024-W00-1", "2024-W10-8", "2024-W10-0",
             // Converted into a year that has no four digits.
             "0001-01-01T00:30+05:00", "9999-12-31T23:30-05:00",
             // Basic and extended forms mixed, or parts out of place.
             "2024-0501", "202405-01", "2024-W183", "2024W18-3", "2024-05-01T10:0000", "2024-05-01T1000:00",
             "2024-05-01T", "2024-05-01t10:00", "2024-05-01T10:00:00.", "2024-05-01T10:00:00.5.5",
             "2024-05-01+02:00", "2024-05-01T10:00+02:00:00", "2024-05-01T10:00 Z", "2024-05-01T10:00Uhr",
             "99999999999-05-01"}) {
        // An empty pair, not the input text that parse_publication_datetime hands back.
        EXPECT_EQ(_parse_iso_datetime_value(value), DateTimePair{}) << value;
    }
}

TEST(DateKnownTime, SanitizeMaps) {
    struct Case {
        std::string_view json;
        DateTimePair expected;
    };
    // The ISO value decides: if it is missing, not a string or unreadable, the display text cannot
    // save the pair. A display text that is missing, empty or not a string is rebuilt from the ISO
    // value. Seconds are cut but still prove a time: T00:00:30 is shown as 00:00 Uhr, a bare date
    // without one. Offsets are rewritten as sign, hours and minutes, so Z and -00 both become
    // +00:00.
    const std::vector<Case> cases = {
        {R"({"published_iso": "2025-05-12T14:03", "published_text": ""})",
         {"2025-05-12T14:03", "12.05.2025 14:03 Uhr"}},
        {R"({"published_iso": "2025-05-12T14:03"})", {"2025-05-12T14:03", "12.05.2025 14:03 Uhr"}},
        {R"({"published_iso": "2025-05-12"})", {"2025-05-12T00:00", "12.05.2025"}},
        {R"({"published_iso": "2025-05-12T00:00:30"})", {"2025-05-12T00:00", "12.05.2025 00:00 Uhr"}},
        {R"({"published_iso": "2025-W20-1T08:00", "published_text": 5})", {"2025-05-12T08:00", "12.05.2025 08:00 Uhr"}},
        // An offset stays, unconverted; a given display text is kept whatever it says.
        {R"({"published_iso": " 2025-05-12T14:03:59.5+02:00 ", "published_text": " angekündigt: gestern "})",
         {"2025-05-12T14:03+02:00", "angekündigt: gestern"}},
        {R"({"published_iso": "2025-05-12T23:30-0530"})", {"2025-05-12T23:30-05:30", "12.05.2025 23:30 Uhr"}},
        {R"({"published_iso": "2025-05-12T14:03Z"})", {"2025-05-12T14:03+00:00", "12.05.2025 14:03 Uhr"}},
        {R"({"published_iso": "2025-05-12T14:03-00"})", {"2025-05-12T14:03+00:00", "12.05.2025 14:03 Uhr"}},
        // Unusable.
        {R"({"published_iso": "", "published_text": "12.05.2025"})", {}},
        {R"({"published_text": "12.05.2025 14:03 Uhr"})", {}},
        {R"({"published_iso": "kaputt", "published_text": "12.05.2025"})", {}},
        {R"({"published_iso": "2025-02-30"})", {}},
        {R"({"published_iso": 20250512})", {}},
        {R"("2025-05-12T14:03")", {}},
        {R"([{"published_iso": "2025-05-12T14:03"}])", {}},
        {R"(null)", {}},
    };
    for (const Case& c : cases) {
        // nlohmann::json and ordered_json are distinct types, so each row runs through both.
        EXPECT_EQ(_sanitize_known_time(nlohmann::json::parse(c.json)), c.expected) << c.json;
        EXPECT_EQ(_sanitize_known_time(nlohmann::ordered_json::parse(c.json)), c.expected) << c.json;
    }
}

TEST(DateExplicit, ExactToTheMinute) {
    struct Case {
        std::string_view iso;
        std::string_view text;
        bool explicit_time;
    };
    // Either source is enough: a time in the display text, or a readable ISO value whose hour,
    // minute or second is not zero. A fraction alone does not count, so 00:00:00.5 gives false
    // while 00:00:30 gives true. In summer 22:00Z is midnight in Berlin, yet it counts because its
    // hour is 22.
    const std::vector<Case> cases = {
        {"2024-05-01T00:00", "01.05.2024", false},
        {"2024-05-01T00:00", "", false},
        {"2024-05-01T10:30", "", true},
        {"2024-05-01T00:00", "01.05.2024 00:00 Uhr", true},
        {"", "5. Mai 2024, 9.05 Uhr", true},
        {"kaputt", "01.05.2024 10:00 Uhr", true},
        {"", "", false},
        {"", "01.05.2024", false},
        {"kaputt", "01.05.2024", false},
        {"2024-13-01T10:30", "", false},
        {"2024-05-01", "", false},
        {"2024-05-01T00:00:30", "", true},
        {"2024-05-01T00:00:00.5", "", false},
        // The time as written counts, before any conversion.
        {"2024-05-01T00:00+02:00", "", false},
        {"2024-04-30T22:00Z", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_has_explicit_datetime(c.iso, c.text), c.explicit_time) << c.iso << " / " << c.text;
    }
    // The display text may be left out; the ISO value then decides alone.
    EXPECT_FALSE(_has_explicit_datetime("2024-05-01T00:00"));
}

TEST(DateJsonLd, ValuesInDocumentOrder) {
    // The nested author stands before the article's own datePublished, so B must precede C: the
    // walk enters a member where it stands instead of taking a level's own values first.
    const std::optional<nlohmann::ordered_json> page = core::parse_json_bounded(R"({
        "@context": "https://schema.org",
        "@graph": [
            {"@type": "WebPage", "datePublished": "2024-05-01T08:00:00+02:00"},
            {"@type": "NewsArticle", "author": {"datePublished": "B"}, "datePublished": "C"}
        ],
        "datePublished": "D"
    })");
    // Ends the test here on a failed parse, because *page is read below.
    ASSERT_TRUE(page);
    const std::vector<std::string> expected = {"2024-05-01T08:00:00+02:00", "B", "C", "D"};
    EXPECT_EQ(_iter_json_ld_values(*page, "datePublished"), expected);
    EXPECT_TRUE(_iter_json_ld_values(*page, "dateModified").empty());

    // nlohmann::json sorts members by name, so only ordered_json keeps the page's order.
    const std::string_view text = R"({"z": {"datePublished": "1"}, "datePublished": "2"})";
    EXPECT_EQ(_iter_json_ld_values(nlohmann::ordered_json::parse(text), "datePublished"),
              (std::vector<std::string>{"1", "2"}));
    // Sorted, datePublished comes before z, so the 2 is met first.
    EXPECT_EQ(_iter_json_ld_values(nlohmann::json::parse(text), "datePublished"),
              (std::vector<std::string>{"2", "1"}));
}

TEST(DateJsonLd, OnlyStringsUnderTheKeyCount) {
    struct Case {
        std::string_view json;
        std::vector<std::string> values;
    };
    // Strings inside a list under the key are not taken, but objects in that list are searched:
    // the second row gives z and drops the date. The key is matched with its exact case, and a
    // lone string equal to the key is no member.
    const std::vector<Case> cases = {
        // A key whose value is not a string is searched like any other member.
        {R"({"datePublished": {"@value": "x", "datePublished": "y"}})", {"y"}},
        {R"({"datePublished": ["2024-05-01", {"datePublished": "z"}]})", {"z"}},
        {R"({"datePublished": 20240501, "a": [null, true, 1.5]})", {}},
        {R"({"DatePublished": "x", "datepublished": "y"})", {}},
        {R"("datePublished")", {}},
        {R"([[{"datePublished": "a"}], {"datePublished": "b"}])", {"a", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_iter_json_ld_values(nlohmann::ordered_json::parse(c.json), "datePublished"), c.values) << c.json;
    }
}

// Guards against a recursive walk: each of the 50000 passes adds an object and a list, so the
// value is about 100000 levels deep.
TEST(DateJsonLd, DeepNestingNeedsNoCallStack) {
    // Built top down and never copied: copying a value this deep would itself
    // overflow the stack (adding a member to an ordered_json object may copy
    // its other members).
    nlohmann::ordered_json root = nlohmann::ordered_json::array();
    root.push_back(nlohmann::ordered_json::object());
    // Both elements go in before a pointer to the first is taken, since a later push_back could
    // reallocate root's storage and leave level dangling.
    root.push_back({{"datePublished", "oben"}});
    nlohmann::ordered_json* level = &root[0];
    for (int i = 0; i < 50000; ++i) {
        // operator[] on the empty object adds the member as null; the next line turns it into a
        // list holding one empty object.
        nlohmann::ordered_json& graph = (*level)["@graph"];
        graph = nlohmann::ordered_json::array({nlohmann::ordered_json::object()});
        level = &graph[0];
    }
    (*level)["datePublished"] = "tief";
    // The deep value sits in root's first element and so comes before the one at the top, which
    // also shows that the walk goes on after the deep branch.
    EXPECT_EQ(_iter_json_ld_values(root, "datePublished"), (std::vector<std::string>{"tief", "oben"}));
}

}  // namespace
}  // namespace tevlo::text
