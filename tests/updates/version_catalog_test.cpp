/*
 * Checks how a versions text becomes an ordered list of entries and how the newest one is picked.
 * A text file is loaded, split into lines, each line is cut at its bars, and its version is turned
 * into a tuple of numbers that decides validity and order. The tests follow that path from the
 * tuple outwards to the file. Bad input at any stage gives an empty result or a dropped line, and
 * these tests expect no exception.
 */
#include "updates/version_catalog.h"

#include "core/app_metadata.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tevlo::updates {
namespace {

// Blanks around the text are trimmed and empty pieces between stops are skipped. One bad piece
// empties the whole tuple: "2026.6a" gives {} and not {2026}, and so does a number too large to
// hold.
TEST(VersionStringToTuple, ReadsWholeNumbersBetweenFullStops) {
    const struct {
        std::string_view text;
        VersionTuple expected;
    } cases[] = {
        {"2026.06.05.2", {2026, 6, 5, 2}},
        {"  2026.6.5\t", {2026, 6, 5}},
        {"1..2", {1, 2}},
        {".7.", {7}},
        {"", {}},
        {" . ", {}},
        {"abc", {}},
        {"2026.6a", {}},
        {"2026.-6", {}},
        {"2026.+6", {}},
        {"99999999999999999999999", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(version_string_to_tuple(c.text), c.expected) << "'" << c.text << "'";
    }
}

TEST(VersionStringToTuple, ComparesPieceByPieceAndAPrefixIsOlder) {
    // The metadata holds the version both as text and as a tuple, and the two must agree. The
    // cases below are built around 2026.6.5.2 and have to move with it when the app version is
    // raised.
    const VersionTuple installed(core::APP_VERSION_TUPLE.begin(), core::APP_VERSION_TUPLE.end());
    EXPECT_EQ(installed, version_string_to_tuple(core::APP_VERSION));
    const struct {
        std::string_view remote;
        bool newer;
    } cases[] = {{"2026.6.5.2", false}, {"2026.06.05.02", false}, {"2026.6.5.3", true},
                 {"2026.7", true},      {"2026.6.5", false},       {"2026.6.10", true},
                 {"2025.12.31.9", false}, {"2026.6.5.2.1", true}};
    // The first differing piece decides, as a number: 2026.6.10 is newer because 10 > 5, although
    // "10" sorts before "5" as text. Leading zeros vanish, so 2026.06.05.02 equals the installed
    // version.
    for (const auto& c : cases) {
        EXPECT_EQ(version_string_to_tuple(c.remote) > installed, c.newer) << c.remote;
    }
    // A trailing zero counts as a piece, so these two are not equal.
    EXPECT_LT(version_string_to_tuple("2026.6.5"), version_string_to_tuple("2026.6.5.0"));
}

TEST(ParseVersionsText, KeepsValidLinesNewestFirstAndSplitsAtTheFirstTwoBars) {
    // Eight lines with mixed ends: CR LF, LF, a lone CR and the Unicode line separator U+2028. Two
    // comments, one blank line and "abc" drop out, which leaves four entries.
    const std::string text =
        "\xEF\xBB\xBF# Kommentar\r\n"
        "\r\n"
        "abc | x\n"
        "2026.06.05.2 | Aktuell\r"
        "  2026.07.01 | Neu | Mit | Strichen im Text  \n"
        "2026.6.5.2|Doppelt|gleiche Nummer\xE2\x80\xA8"
        "2026.05.20\n"
        "   # auch Kommentar\n";
    const std::vector<VersionEntry> entries = parse_versions_text(text);
    ASSERT_EQ(entries.size(), 4U);
    EXPECT_EQ(entries[0].version, "2026.07.01");
    EXPECT_EQ(entries[0].title, "Neu");
    EXPECT_EQ(entries[0].description, "Mit | Strichen im Text");
    EXPECT_EQ(entries[1].version, "2026.06.05.2") << "equal versions keep their order in the text";
    EXPECT_EQ(entries[1].title, "Aktuell");
    EXPECT_EQ(entries[1].description, "");
    // Order comes from the tuple, here {2026, 6, 5, 2} for both spellings, while the entry keeps
    // the version as it was written.
    EXPECT_EQ(entries[2].version, "2026.6.5.2");
    EXPECT_EQ(entries[2].description, "gleiche Nummer");
    EXPECT_EQ(entries[3].version, "2026.05.20");
    EXPECT_EQ(entries[3].title, "");

    EXPECT_TRUE(parse_versions_text("# nur\n\n# Kommentare\n").empty());
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(ParseVersionsText, AVersionOfMoreThanAHundredCharactersMakesTheLineInvalid) {
    // Fifty times "1." is exactly 100 characters, and the empty piece after the last stop is
    // skipped, so it is a valid version. Adding "1" gives 101 characters that still read as
    // numbers, so only the length can rule that line out.
    const std::string hundred = repeated("1.", 50);
    ASSERT_EQ(hundred.size(), MAX_VERSION_LENGTH);
    const struct {
        const char* name;
        std::string line;
        bool valid;
    } cases[] = {
        {"100 Zeichen", hundred + " | Titel | Text", true},
        {"100 Zeichen zwischen Leerraum", " \t" + hundred + "  | Titel", true},
        {"101 Zeichen", hundred + "1 | Titel | Text", false},
        {"101 Zeichen ohne Titel", hundred + "1", false},
        {"langer Titel und Text", "2026.7 | " + std::string(500, 'T') + " | " + std::string(5000, 'x'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<VersionEntry> entries = parse_versions_text(c.line + "\n0.1 | Alt\n");
        ASSERT_EQ(entries.size(), c.valid ? 2U : 1U);
        EXPECT_EQ(entries.back().version, "0.1") << "the next line is read as ever";
    }
}

TEST(ParseVersionsText, AFifteenMegabyteVersionIsNoValidLine) {
    // The first check proves that the line is dropped. The second could not, since 2026.1 is lower
    // than 2026.6.5.2 anyway; it shows that reading goes on after the huge line.
    const std::string huge = "2026." + repeated("1.", 7'500'000) + " | Neu | Riesig\n";
    EXPECT_TRUE(parse_versions_text(huge).empty());
    const auto latest = latest_version_from_text(huge + "2026.06.05.2 | Wartung\n");
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->version, "2026.06.05.2");
}

TEST(LatestVersionEntry, TakesTheGreatestVersionAndTheFirstOnATie) {
    EXPECT_FALSE(latest_version_entry({}));
    // "2026.2" and "2026.02" are both {2026, 2}, so a later entry may replace the best one only
    // when it is strictly greater.
    const auto latest = latest_version_entry({{"2026.1", "alt", ""}, {"2026.2", "erste", ""}, {"2026.02", "zweite", ""}});
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->title, "erste");
    EXPECT_EQ(latest_version_from_text("2026.04.02 | a\n2026.06.05.1 | b\n")->version, "2026.06.05.1");
    EXPECT_FALSE(latest_version_from_text("Vorschau | ohne Nummer"));
}

TEST(LoadVersionsText, SkipsTheByteOrderMarkAndGivesNothingForWhatCannotBeRead) {
    testing::TempHome home;
    const auto file = home.path() / "versions.txt";
    // Binary mode keeps "\n" from becoming CR LF on Windows. The literal is split because the
    // digits of 2026 would otherwise be read as part of the last hex escape. The unnamed stream
    // closes at the end of this statement, so the bytes are in the file before it is loaded.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF" "2026.06.05.2 | Wartung\n";
    EXPECT_EQ(load_versions_text(file), "2026.06.05.2 | Wartung\n");
    // A missing file and a folder look the same to the caller as an empty file.
    EXPECT_EQ(load_versions_text(home.path() / "fehlt.txt"), "");
    EXPECT_EQ(load_versions_text(home.path()), "") << "a folder in its place";
}

}  // namespace
}  // namespace tevlo::updates
