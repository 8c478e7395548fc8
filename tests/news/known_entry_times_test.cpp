/*
 * Checks how remembered publication times of news items are cleaned, looked up, read from disk,
 * merged and pruned. Input is JSON text or small ordered_json values, and results are compared as
 * dumps, maps or lists of names, so member order and item order belong to what is checked. The
 * tests share no state, and the file test works in its own temporary home. Which of two items with
 * the same key wins depends on the step: the last one in the lookup map, the first one in a merge.
 */
#include "news/known_entry_times.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace tevlo::news {
namespace {

using nlohmann::ordered_json;

// Compares dumped text instead of JSON values. ordered_json keeps insertion order, so a dump
// matches only when the members come out in the expected order. The third case shows it: title
// comes first in the input and last in the output.
TEST(KnownEntryTimes, ItemsAreSanitisedOrDropped) {
    struct Case {
        std::string item;
        // No value means that the item must be dropped altogether.
        std::optional<std::string> sanitised;
    };
    // A time of 00:00 counts as a date without a time, so its text is just "12.05.2025". Seconds
    // are cut but an offset stays: "14:03:59+02:00" becomes "14:03+02:00". A published_text that
    // is already there is kept, the url member goes, and a blank category_label is left out
    // without costing the item its place.
    const std::vector<Case> cases = {
        {R"({"kind": " Article ", "published_iso": "2025-05-12T14:03", "title": " Hafenfest "})",
         R"({"kind":"article","published_iso":"2025-05-12T14:03","published_text":"12.05.2025 14:03 Uhr","title":"Hafenfest"})"},
        {R"({"kind": "article", "published_iso": "2025-05-12T00:00", "title": "Hafenfest"})",
         R"({"kind":"article","published_iso":"2025-05-12T00:00","published_text":"12.05.2025","title":"Hafenfest"})"},
        {R"({"title": "Hafenfest", "published_text": "egal", "published_iso": "2025-05-12T14:03:59+02:00", "kind": "article"})",
         R"({"kind":"article","published_iso":"2025-05-12T14:03+02:00","published_text":"egal","title":"Hafenfest"})"},
        {R"({"kind": "comment", "published_iso": "2025-05-12T08:00", "author": "Anna", "article_title": "Neue Fähre", "url": "x"})",
         R"({"kind":"comment","published_iso":"2025-05-12T08:00","published_text":"12.05.2025 08:00 Uhr","author":"Anna","article_title":"Neue Fähre"})"},
        {R"({"kind": "jobs", "published_iso": "2025-05-12T14:03", "category_label": " ", "title": "Koch"})",
         R"({"kind":"jobs","published_iso":"2025-05-12T14:03","published_text":"12.05.2025 14:03 Uhr","title":"Koch"})"},
        {R"({"kind": "meetings", "published_iso": "2025-05-02T08:00", "published_text": "angekündigt: 02.05.2025 08:00 Uhr", "category_label": "Sitzung", "title": "Bauausschuss"})",
         R"({"kind":"meetings","published_iso":"2025-05-02T08:00","published_text":"angekündigt: 02.05.2025 08:00 Uhr","category_label":"Sitzung","title":"Bauausschuss"})"},
        {R"({"kind": "article", "title": "Ohne Zeit"})", std::nullopt},
        {R"({"kind": "article", "published_iso": "gestern", "title": "Kaputte Zeit"})", std::nullopt},
        {R"({"kind": "comment", "published_iso": "2025-05-12T08:00", "article_title": "Ohne Autor"})", std::nullopt},
        {R"({"kind": "events", "published_iso": "2025-05-12T08:00", "title": "Konzert"})", std::nullopt},
        {R"({"kind": "article", "published_iso": "2025-05-12T08:00", "title": "   "})", std::nullopt},
    };
    for (const auto& [item, sanitised] : cases) {
        const auto result = _sanitize_known_entry_payload(ordered_json::parse(item));
        // Ends the whole test on a mismatch, because the dump below dereferences result and needs
        // a value there.
        ASSERT_EQ(result.has_value(), sanitised.has_value()) << item;
        if (sanitised) {
            EXPECT_EQ(result->dump(), *sanitised) << item;
        }
    }
}

// Four list elements give two keys. Case does not count in titles, so both Hafenfest items share a
// key and the later 09:00 replaces 08:00. The plain string is skipped without spoiling its
// neighbours.
TEST(KnownEntryTimes, TheLookupMapTakesTheLastItemOfAKey) {
    const ordered_json payload = ordered_json::parse(R"({"schema": 1, "entries": [
        {"kind": "article", "published_iso": "2025-05-12T08:00", "title": "Hafenfest"},
        "kein Objekt",
        {"kind": "article", "published_iso": "2025-05-12T09:00", "title": "HAFENFEST"},
        {"kind": "homes", "published_iso": "2025-05-10T00:00", "title": "3 Zimmer am Deich"}]})");
    const KnownTimes known = parse_known_entry_times_payload(payload);
    ASSERT_EQ(known.size(), 2U);
    EXPECT_EQ(known.at(_known_article_key("hafenfest")), (text::DateTimePair{"2025-05-12T09:00", "12.05.2025 09:00 Uhr"}));
    // The title is looked up with two spaces before "Deich" but stored with one, so the key must
    // treat runs of spaces alike.
    EXPECT_EQ(known.at(_known_service_key("homes", "3 Zimmer am  Deich")), (text::DateTimePair{"2025-05-10T00:00", "10.05.2025"}));
    // Entries that are no list, and below a payload that is no object, must give an empty map and
    // not an exception.
    EXPECT_TRUE(parse_known_entry_times_payload(ordered_json::parse(R"({"entries": {}})")).empty());
    EXPECT_TRUE(parse_known_entry_times_payload(ordered_json::array()).empty());
}

TEST(KnownEntryTimes, LocalFiles) {
    testing::TempHome home;
    const auto file = home.path() / "entry-times.json";
    // Opening the stream replaces the former content, and the temporary closes at the end of the
    // statement, so the next read finds the complete text. Binary mode keeps the bytes as written.
    const auto write = [&](const std::string& text) { std::ofstream(file, std::ios::binary) << text; };

    // Nothing has been written yet, so a missing file must read like an empty one through both
    // functions.
    EXPECT_TRUE(load_known_entry_times(file).empty());
    EXPECT_EQ(read_known_entry_time_payload(file), empty_known_entry_time_payload());

    write("\xEF\xBB\xBF{\"schema\": 1, \"extra\": true, \"entries\": [{\"kind\": \"article\", "
          "\"published_iso\": \"2025-05-12T08:00\", \"title\": \"Hafenfest\"}]}");
    EXPECT_EQ(load_known_entry_times(file).size(), 1U) << "a byte-order mark is allowed";
    EXPECT_EQ(read_known_entry_time_payload(file)["extra"], true) << "other members are carried along";

    // The item itself is valid, but a bare list at the top level is not accepted as a payload.
    write(R"([{"kind": "article", "published_iso": "2025-05-12T08:00", "title": "Hafenfest"}])");
    EXPECT_TRUE(load_known_entry_times(file).empty());
    EXPECT_EQ(read_known_entry_time_payload(file), empty_known_entry_time_payload());

    // Just the broken member is replaced by an empty list; generated_at survives next to it.
    write(R"({"schema": 1, "entries": "kaputt", "generated_at": "x"})");
    EXPECT_EQ(read_known_entry_time_payload(file), ordered_json::parse(R"({"schema": 1, "entries": [], "generated_at": "x"})"));

    // JSON that breaks off in the middle must not let a parse exception out.
    write(R"({"schema": 1, "entries": [)");
    EXPECT_TRUE(load_known_entry_times(file).empty());
}

// Local has A, B, C and "a", which shares the key of A and falls away. Online repeats A, B and C,
// adds D and E, and holds a string that is skipped. That leaves 3 + 2 = 5 entries, of which 2
// count as added.
TEST(KnownEntryTimes, MergeKeepsTheFirstItemOfEachKey) {
    const auto item = [](std::string title, std::string iso) {
        return ordered_json{{"kind", "article"}, {"published_iso", iso}, {"title", title}};
    };
    // nlohmann turns a braced list into an object only if its elements are all pairs that start
    // with a string. The items here are objects, so the inner braces become an array, while the
    // outer ones become an object with one member.
    const ordered_json local = {{"entries", {item("A", "2025-05-01T08:00"), item("B", "2025-05-02T08:00"),
                                             item("C", "2025-05-03T08:00"), item("a", "2025-05-09T09:00")}}};
    const ordered_json online = {{"entries", {item("A", "2025-04-01T08:00"), item("B", "2025-04-02T08:00"),
                                              item("C", "2025-04-03T08:00"), item("D", "2025-04-04T08:00"),
                                              item("E", "2025-04-05T08:00"), "kaputt"}}};
    const auto merged = merge_known_entry_time_payloads(local, online, "2026-12-15T10:00:00", "2026.06.05.2");
    EXPECT_EQ(merged.added, 2);
    const auto& entries = merged.payload["entries"];
    ASSERT_EQ(entries.size(), 5U);
    EXPECT_EQ(entries[0]["published_iso"], "2025-05-01T08:00") << "local beats published";
    EXPECT_EQ(entries[3]["title"], "D");
    std::vector<std::string> members;
    // Collects the names in stored order, so the comparison fixes the layout of the payload as
    // well as its members.
    for (const auto& [name, value] : merged.payload.items()) members.push_back(name);
    EXPECT_EQ(members, (std::vector<std::string>{"schema", "generated_at", "app_version", "note", "entries"}));
    EXPECT_EQ(merged.payload["note"], "Keine Tevlo-News-Links; Matching erfolgt ueber Kategorie, Titel und Autor.");

    // The local duplicate "a" must not show up in the count, which covers online items alone.
    EXPECT_EQ(merge_known_entry_time_payloads(local, ordered_json::object(), "", "").added, 0);
    // A local payload of the wrong type counts as having no entries, so A to E are all new.
    EXPECT_EQ(merge_known_entry_time_payloads(ordered_json::array(), online, "", "").added, 5);
}

TEST(KnownEntryTimes, PruningKeepsHeldItemsAndTheNewestOthers) {
    // For a comment the title argument becomes the author and the article title is fixed, so one
    // helper can build the different kinds.
    const auto item = [](std::string kind, std::string title, std::string iso) {
        ordered_json entry = {{"kind", kind}, {"published_iso", iso}};
        if (kind == "comment") {
            entry["author"] = title;
            entry["article_title"] = "Neue Fähre";
        } else {
            entry["title"] = title;
        }
        return entry;
    };
    const auto article = [&](std::string title, std::string iso) { return item("article", title, iso); };
    struct Case {
        std::string what;
        std::vector<ordered_json> items;
        // Keys whose items must survive whatever their age. They are built with the same key
        // functions as the lookup map, so case and spacing may differ from the item.
        std::set<LookupKey> held;
        std::vector<std::string> kept;  // titles or authors, in file order
    };
    // The bound is 3 throughout. In the third case D, B and E are the newest, yet they are
    // expected as B, D, E, because pruning removes items without sorting the rest. With three held
    // items and four others, 3 + 3 = 6 remain and only A goes.
    const std::vector<Case> cases = {
        {"fewer than the bound: nothing goes",
         {article("A", "2019-01-01T08:00"), article("B", "2025-05-02T08:00")},
         {},
         {"A", "B"}},
        {"exactly the bound: nothing goes",
         {article("A", "2019-01-01T08:00"), article("B", "2025-05-02T08:00"), article("C", "2025-05-03T08:00")},
         {},
         {"A", "B", "C"}},
        {"the newest others stay, in their order",
         {article("A", "2025-05-01T08:00"), article("B", "2025-05-04T08:00"), article("C", "2025-05-02T08:00"),
          article("D", "2025-05-05T08:00"), article("E", "2025-05-03T08:00")},
         {},
         {"B", "D", "E"}},
        {"the time of day counts, and an offset is read",
         {article("A", "2025-05-01T08:00"), article("B", "2025-05-01T08:01"), article("C", "2025-05-01T07:59"),
          article("D", "2025-05-02T08:00:00Z"), article("E", "2025-05-01T08:02")},
         {},
         {"B", "D", "E"}},
        {"held items stay however old, and do not count against the bound",
         {article("Alt", "2010-01-01T08:00"), item("comment", "Anna", "2011-01-01T08:00"),
          item("jobs", "Koch", "2012-01-01T08:00"), article("A", "2025-05-01T08:00"),
          article("B", "2025-05-02T08:00"), article("C", "2025-05-03T08:00"), article("D", "2025-05-04T08:00")},
         {_known_article_key("ALT"), _known_comment_key("anna", "Neue  Fähre"), _known_service_key("jobs", "Koch")},
         {"Alt", "Anna", "Koch", "B", "C", "D"}},
        {"a held key of another kind does not hold an item",
         {item("homes", "Alt", "2010-01-01T08:00"), article("A", "2025-05-01T08:00"), article("B", "2025-05-02T08:00"),
          article("C", "2025-05-03T08:00")},
         {_known_article_key("Alt")},
         {"A", "B", "C"}},
        {"items without a usable time go before the oldest with one",
         {article("Ohne Zeit", ""), article("Alt", "2010-01-01T08:00"), article("Kaputt", "gestern"),
          article("A", "2025-05-01T08:00"), article("B", "2025-05-02T08:00"), "kein Objekt"},
         {},
         {"Alt", "A", "B"}},
        {"of equal times the earlier item stays",
         {article("X", "2025-05-01T08:00"), article("Y", "2025-05-01T08:00"), article("Z", "2025-05-01T08:00"),
          article("W", "2025-05-01T08:00")},
         {},
         {"X", "Y", "Z"}},
    };
    for (const Case& test : cases) {
        // Built anew for each case, since pruning changes the payload in place.
        ordered_json payload = {{"schema", 1}, {"entries", test.items}};
        const std::size_t dropped = prune_known_entry_times(payload, test.held, 3);
        std::vector<std::string> kept;
        for (const ordered_json& entry : payload["entries"]) {
            // Comments carry no title member, so their author stands in for it. An element that is
            // no object is shown as its JSON text, which makes a wrongly kept one visible in the
            // failure message.
            kept.push_back(entry.is_object() ? text::_text_member(entry, entry.contains("title") ? "title" : "author")
                                             : entry.dump());
        }
        EXPECT_EQ(kept, test.kept) << test.what;
        EXPECT_EQ(dropped, test.items.size() - test.kept.size()) << test.what;
    }
    // Without an entries member there is nothing to drop, even at a bound of 0, and pruning must
    // not create the member.
    ordered_json no_entries = ordered_json::object();
    EXPECT_EQ(prune_known_entry_times(no_entries, {}, 0), 0U);
    EXPECT_EQ(no_entries, ordered_json::object());
}

}  // namespace
}  // namespace tevlo::news
