/*
 * Runs sync_entry_times_at_start and write_local_entry_times against real files in a temporary
 * home and a small HTTP server. The start-up call fetches the published file through a NewsSession
 * and creates the local file or adds the items it lacks; the other call puts items built from the
 * held lists over those already on disk. The tests judge both by the text or JSON left in the file
 * and by the log records. The last fixture fills the file past a bound to see which items survive
 * a write.
 */
#include "persistence/entry_times_sync.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "text/dates.h"
#include "news/known_entry_times.h"
#include "news/news_session.h"
#include "platform/atomic_file.h"
#include "support/http_test_server.h"
#include "support/log_tail.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

namespace tevlo::persistence {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Follows from the maker base "/maker/"; the /leer/ and /kaputt/ cases put another folder before
// the same tail.
const std::string PUBLISHED_PATH = "/maker/tevlo-software/TevloNewsTray/entry-times.json";
const std::string NOW = "2025-06-01T09:30:05";

using testing::LogTail;

ordered_json article_item(const std::string& title, const std::string& iso) {
    ordered_json item = _entry_times_base_payload("article", iso, "");
    item["title"] = title;
    return item;
}

// A minimal file without the generated_at and app_version of a created one, so a rewrite can be
// told from what a test laid down.
ordered_json file_of(const std::vector<ordered_json>& entries) {
    return {{"schema", 1}, {"entries", entries}};
}

class EntryTimesSync : public ::testing::Test {
protected:
    testing::TempHome home;
    testing::HttpTestServer server;
    fs::path path = home.path() / "entry-times.json";

    news::NewsSession session(const std::string& maker_base) {
        return news::NewsSession(core::make_site_addresses(server.url("/news/"), maker_base));
    }
    // The base has to end in /maker/ for the session's request to land on PUBLISHED_PATH.
    news::NewsSession published(const ordered_json& payload) {
        server.serve(PUBLISHED_PATH, payload.dump(), "application/json");
        return session(server.url("/maker/"));
    }
    // Binary mode keeps line feeds as given. The temporary stream closes at the end of the
    // statement, so the text is in the file before the next call reads it.
    void write_local(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // A missing file yields a text that is no JSON, so local_entries throws on it and the test
    // fails instead of seeing an empty list.
    std::string local_text() const { return platform::read_whole_file(path).value_or("<fehlt>"); }
    ordered_json local_entries() const { return ordered_json::parse(local_text())["entries"]; }
};

// Of 40 published items 38 reach the file: the one without a time and the one that repeats a key
// are left out.
TEST_F(EntryTimesSync, FirstStartCreatesTheLocalFileFromThePublishedOne) {
    ordered_json entries = ordered_json::array();
    for (int i = 0; i < 38; ++i) {
        entries.push_back(article_item("Meldung " + std::to_string(i), "2025-05-12T08:" + std::to_string(10 + i)));
    }
    entries.push_back(article_item("Ohne Zeit", ""));
    // Differs from the first item only in case and time, so it counts as the same item and 08:10
    // is kept.
    entries.push_back(article_item("MELDUNG 0", "2025-05-13T09:00"));
    auto news_session = published({{"schema", 1}, {"entries", entries}});
    const LogTail log;

    sync_entry_times_at_start(path, news_session, {}, NOW);

    EXPECT_EQ(server.targets(), std::vector<std::string>{PUBLISHED_PATH});
    const std::string text = local_text();
    EXPECT_TRUE(text.ends_with("}\n") && !text.ends_with("}\n\n")) << "one line feed at the end";
    EXPECT_TRUE(text.starts_with("{\n  \"schema\": 1,\n  \"generated_at\": \"" + NOW + "\",\n  \"app_version\": \"" +
                                 std::string(core::APP_VERSION) + "\",\n"))
        << text;
    const ordered_json written = ordered_json::parse(text);
    // ASSERT rather than EXPECT, as indexing a const JSON array past its end is undefined.
    ASSERT_EQ(written["entries"].size(), 38U);
    EXPECT_EQ(written["entries"][0]["published_iso"], "2025-05-12T08:10") << "the first item of a key wins";
    EXPECT_TRUE(log.logged("INFO", "Zeitdaten-Datei aus Online-Datei angelegt | pfad=" + path.string() +
                                       " | eintraege=38"))
        << log.text();
}

TEST_F(EntryTimesSync, AnExistingFileIsOnlyToppedUpWithItemsItLacks) {
    const ordered_json online = file_of({article_item("Hafenfest", "2025-05-12T10:00"),
                                         article_item("Neue Fähre", "2025-05-12T11:00"),
                                         article_item("Deichbau", "2025-05-12T12:00")});
    auto news_session = published(online);

    // The local file knows every key already, one with a time of its own.
    const std::string complete = file_of({article_item("Hafenfest", "2025-05-12T09:59"),
                                          article_item("Neue Fähre", "2025-05-12T11:00"),
                                          article_item("Deichbau", "2025-05-12T12:00")})
                                     .dump();
    write_local(complete);
    // Taken after the test's own write, so an unchanged stamp shows that the sync did not write
    // again, not even the same bytes.
    const auto written_at = fs::last_write_time(path);
    {
        const LogTail log;
        sync_entry_times_at_start(path, news_session, {}, NOW);
        EXPECT_EQ(local_text(), complete);
        EXPECT_EQ(fs::last_write_time(path), written_at);
        EXPECT_TRUE(log.logged("INFO", "Zeitdaten-Abgleich abgeschlossen | pfad=" + path.string() +
                                           " | neue_online_eintraege=0"));
    }

    write_local(file_of({article_item("Hafenfest", "2025-05-12T09:59"), article_item("Nur lokal", "2025-05-01T07:00")})
                    .dump());
    const LogTail log;
    sync_entry_times_at_start(path, news_session, {}, NOW);
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& item : local_entries()) {
        items.emplace_back(item["title"], item["published_iso"]);
    }
    // Order counts: the local items stay in front with their own times, 09:59 and not the
    // published 10:00, and the two missing ones follow in published order.
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{"Hafenfest", "2025-05-12T09:59"},
                                                                       {"Nur lokal", "2025-05-01T07:00"},
                                                                       {"Neue Fähre", "2025-05-12T11:00"},
                                                                       {"Deichbau", "2025-05-12T12:00"}}));
    EXPECT_TRUE(log.logged("INFO", "Zeitdaten-Datei mit Online-Eintraegen ergaenzt | pfad=" + path.string() +
                                       " | neue_online_eintraege=2"));
}

// Four ways of getting no entries, each tried with and without a local file, eight runs in all.
// Each time the file is neither created nor changed, and the log gives online_leer as the reason.
TEST_F(EntryTimesSync, WithoutPublishedEntriesNothingIsWritten) {
    server.serve("/leer/tevlo-software/TevloNewsTray/entry-times.json", R"({"schema": 1})", "application/json");
    server.serve("/kaputt/tevlo-software/TevloNewsTray/entry-times.json", "{nicht json", "application/json");
    const std::vector<std::string> maker_bases = {
        testing::local_url(testing::refused_port(), "/maker/"),  // unreachable
        server.url("/fehlt/"),                                   // 404
        server.url("/leer/"),
        server.url("/kaputt/"),
    };
    for (const std::string& maker_base : maker_bases) {
        for (const bool local_exists : {false, true}) {
            fs::remove(path);
            if (local_exists) {
                // Laid out unlike both a plain dump() and the indented form of a created file, so
                // a rewrite of the same data would show in the text comparison.
                write_local("{\"schema\": 1, \"entries\": []}");
            }
            auto news_session = session(maker_base);
            const LogTail log;
            sync_entry_times_at_start(path, news_session, {}, NOW);
            EXPECT_EQ(fs::exists(path), local_exists) << maker_base;
            if (local_exists) {
                EXPECT_EQ(local_text(), "{\"schema\": 1, \"entries\": []}") << maker_base;
            }
            EXPECT_TRUE(log.logged("INFO", "Zeitdaten-Abgleich uebersprungen | grund=online_leer")) << maker_base;
        }
    }
}

// Neither call may let an exception out, which would fail the test; the failure has to appear in
// the log instead.
TEST_F(EntryTimesSync, WriteFailuresAreLoggedNotThrown) {
    // A regular file stands where the path needs a folder, so the write fails for root as well,
    // which removed permissions would not ensure.
    std::ofstream(home.path() / "eine-datei") << "x";
    const fs::path blocked = home.path() / "eine-datei" / "entry-times.json";
    auto news_session = published(file_of({article_item("Hafenfest", "2025-05-12T10:00")}));
    news::EntryLists lists;
    lists.articles.resize(1);
    lists.articles[0].title = "Hafenfest";
    lists.articles[0].published_iso = "2025-05-12T10:00";

    const LogTail log;
    sync_entry_times_at_start(blocked, news_session, lists, NOW);
    write_local_entry_times(blocked, lists, NOW);
    const std::string records = log.text();
    EXPECT_NE(records.find(" | WARNING | "), std::string::npos);
    EXPECT_NE(records.find("Zeitdaten-Datei konnte nicht angelegt werden | pfad=" + blocked.string() + " | fehler="),
              std::string::npos)
        << records;
    EXPECT_NE(records.find("Lokale Zeitdaten-Datei konnte nicht geschrieben werden | pfad=" + blocked.string() +
                           " | fehler="),
              std::string::npos)
        << records;
}

// Two counts differ here. The record counts items built from the lists: 15 articles with a time
// plus 3 jobs make 18. The file holds 19, as Verschwunden is no longer in the lists but stays from
// the old file.
TEST(EntryTimesAfterACheck, CountsTheBuiltItemsWhileTheFileKeepsOlderOnes) {
    testing::TempHome home;
    const fs::path path = home.path() / "entry-times.json";
    std::ofstream(path) << file_of({article_item("Artikel 0", "2025-05-01T07:00"),
                                    article_item("Verschwunden", "2025-04-01T07:00")})
                               .dump();

    news::EntryLists lists;
    for (int i = 0; i < 20; ++i) {
        news::Article article;
        article.title = "Artikel " + std::to_string(i);
        // Articles 15 to 19 get no time and so no item. The minutes run from 10 to 24.
        if (i < 15) {
            article.published_iso = "2025-05-12T08:" + std::to_string(10 + i);
            article.published_text = "12.05.2025 08:" + std::to_string(10 + i) + " Uhr";
        }
        article.archived = i % 2 == 0;
        lists.articles.push_back(article);
    }
    for (int i = 0; i < 3; ++i) {
        news::ServiceEntry entry;
        entry.category = "jobs";
        entry.category_label = "Job";
        entry.title = "Stelle " + std::to_string(i);
        entry.published_iso = "2025-05-11T00:00";
        entry.published_text = "11.05.2025";
        lists.service_entries.push_back(entry);
    }
    for (int i = 0; i < 10; ++i) {
        news::RecentComment comment;
        comment.author = "Leser " + std::to_string(i);
        comment.article_title = "Artikel 0";
        lists.comments.push_back(comment);
    }

    const LogTail log;
    write_local_entry_times(path, lists, NOW);

    EXPECT_TRUE(log.logged("INFO", "Lokale Zeitdaten-Datei geschrieben | pfad=" + path.string() + " | eintraege=18"))
        << log.text();
    const std::string text = platform::read_whole_file(path).value_or("");
    EXPECT_TRUE(text.ends_with("}\n"));
    const ordered_json written = ordered_json::parse(text);
    EXPECT_EQ(written["generated_at"], NOW);
    EXPECT_EQ(written["note"], news::KNOWN_ENTRY_TIMES_NOTE);
    const ordered_json& entries = written["entries"];
    ASSERT_EQ(entries.size(), 19U);
    // ordered_json compares objects with their key order, so this pins the order of the keys as
    // well as the values.
    EXPECT_EQ(entries[0], ordered_json::parse(R"({"kind": "article", "published_iso": "2025-05-12T08:10",
        "published_text": "12.05.2025 08:10 Uhr", "title": "Artikel 0"})"))
        << "the present time replaces the file's";
    EXPECT_EQ(entries[15], ordered_json::parse(R"({"kind": "jobs", "published_iso": "2025-05-11T00:00",
        "published_text": "11.05.2025", "category_label": "Job", "title": "Stelle 0"})"));
    EXPECT_EQ(entries[18]["title"], "Verschwunden") << "an entry no longer held keeps its item";
}

// The comment has no published_text, yet its item carries "12.05.2025 08:00 Uhr", worked out from
// 2025-05-12T08:00. There is no file beforehand, so the list holds just this item, named by author
// and article_title instead of a title.
TEST(EntryTimesAfterACheck, CommentItemsGetTheirDisplayTextFromTheTime) {
    testing::TempHome home;
    const fs::path path = home.path() / "entry-times.json";
    news::EntryLists lists;
    lists.comments.resize(1);
    lists.comments[0].author = "Anna";
    lists.comments[0].article_title = "Neue Fähre";
    lists.comments[0].published_iso = "2025-05-12T08:00";

    write_local_entry_times(path, lists, NOW);

    EXPECT_EQ(ordered_json::parse(platform::read_whole_file(path).value_or(""))["entries"],
              ordered_json::parse(R"([{"kind": "comment", "published_iso": "2025-05-12T08:00",
                  "published_text": "12.05.2025 08:00 Uhr", "author": "Anna", "article_title": "Neue Fähre"}])"));
}

// Two years of a busy site: far more items than the bound, the held entries'
// items the oldest of all.
class EntryTimesBound : public EntryTimesSync {
protected:
    // Has to exceed core::MAX_OTHER_ENTRY_TIMES: otherwise nothing is cut, and the unsigned
    // subtraction for the dropped count would wrap.
    static constexpr int OTHERS = 25000;
    news::EntryLists lists = held_lists();

    // None of these entries has a published_iso, so no new item can be built from them. They only
    // mark which items in the file belong to held entries and must survive the cut.
    static news::EntryLists held_lists() {
        news::EntryLists held;
        for (int i = 0; i < 40; ++i) {
            news::Article article;
            article.title = "Archiviert " + std::to_string(i);
            article.archived = true;
            held.articles.push_back(article);
        }
        news::ServiceEntry job;
        job.category = "jobs";
        job.title = "Koch";
        held.service_entries.push_back(job);
        news::RecentComment comment;
        comment.author = "Anna";
        comment.article_title = "Archiviert 0";
        held.comments.push_back(comment);
        return held;
    }
    // Held items in 2019, then one other item every half hour from 2023 on.
    static ordered_json big_file() {
        using namespace std::chrono;
        std::vector<ordered_json> entries;
        const local_seconds old{local_days{2019y / January / 1}};
        // One hour apart, from 2019-01-01T00:00 to 2019-01-02T15:00. By age alone these would be
        // the first to go.
        for (int i = 0; i < 40; ++i) {
            entries.push_back(article_item("Archiviert " + std::to_string(i), text::format_iso_minute(old + hours(i))));
        }
        ordered_json job = _entry_times_base_payload("jobs", "2019-02-01T00:00", "");
        job["title"] = "Koch";
        entries.push_back(job);
        ordered_json comment = _entry_times_base_payload("comment", "2019-02-02T00:00", "");
        comment["author"] = "Anna";
        comment["article_title"] = "Archiviert 0";
        entries.push_back(comment);
        const local_seconds start{local_days{2023y / January / 1}};
        // The number rises with the time: item 3 is at 01:30 on 1 January 2023, item 24999 at
        // 19:30 on 4 June 2024. expect_bounded relies on this to tell the newest items by number.
        for (int i = 0; i < OTHERS; ++i) {
            const std::string iso = text::format_iso_minute(start + minutes(30 * i));
            entries.push_back(article_item("Meldung " + std::to_string(i), iso));
        }
        return file_of(entries);
    }
    // Every held item is there, and of the others exactly the newest.
    void expect_bounded(const std::string& what) const {
        std::set<std::string> titles;
        int others = 0;
        for (const ordered_json& item : local_entries()) {
            const std::string title = text::_text_member(item, item.contains("title") ? "title" : "author");
            titles.insert(title);
            // Only the Meldung items count towards the bound; the 42 held ones come on top of it.
            others += title.starts_with("Meldung ") ? 1 : 0;
        }
        EXPECT_EQ(others, static_cast<int>(core::MAX_OTHER_ENTRY_TIMES)) << what;
        for (int i = 0; i < 40; ++i) {
            EXPECT_TRUE(titles.contains("Archiviert " + std::to_string(i))) << what << ": " << i;
        }
        EXPECT_TRUE(titles.contains("Koch")) << what;
        EXPECT_TRUE(titles.contains("Anna")) << what;
        // The newest items have the highest numbers. With a bound of 20000, say, 5000 would be the
        // first kept and 4999 the last dropped; checking both sides of the edge catches a cut that
        // is off by one.
        const int first_kept = OTHERS - static_cast<int>(core::MAX_OTHER_ENTRY_TIMES);
        EXPECT_TRUE(titles.contains("Meldung " + std::to_string(first_kept))) << what;
        EXPECT_FALSE(titles.contains("Meldung " + std::to_string(first_kept - 1))) << what;
    }
};

TEST_F(EntryTimesBound, EveryWriteShrinksTheFileToTheHeldItemsAndTheNewestOthers) {
    const std::string dropped = std::to_string(static_cast<std::size_t>(OTHERS) - core::MAX_OTHER_ENTRY_TIMES);
    const std::string cut = "Zeitdaten-Datei gekuerzt | pfad=" + path.string() + " | verworfen=" + dropped +
                            " | grenze=" + std::to_string(core::MAX_OTHER_ENTRY_TIMES);
    const ordered_json big = big_file();
    {
        // A file grown before the bound shrinks at the next start, though the
        // published file adds nothing.
        write_local(big.dump());
        // Meldung 0 is already in the big file, so nothing is new. It is also the oldest of the
        // others and falls to the cut.
        auto news_session = published(file_of({article_item("Meldung 0", "2023-01-01T00:00")}));
        const LogTail log;
        sync_entry_times_at_start(path, news_session, lists, NOW);
        expect_bounded("topped up at start");
        EXPECT_TRUE(log.logged("INFO", "Zeitdaten-Abgleich abgeschlossen | pfad=" + path.string() +
                                           " | neue_online_eintraege=0"));
        EXPECT_TRUE(log.logged("INFO", cut)) << log.text();
    }
    {
        write_local(big.dump());
        const LogTail log;
        write_local_entry_times(path, lists, NOW);
        expect_bounded("after a check");
        // Zero items are built, as the held entries have no times, and yet their items from the
        // file stay.
        EXPECT_TRUE(
            log.logged("INFO", "Lokale Zeitdaten-Datei geschrieben | pfad=" + path.string() + " | eintraege=0"));
        EXPECT_TRUE(log.logged("INFO", cut)) << log.text();
    }
}

}  // namespace
}  // namespace tevlo::persistence
