/*
 * Checks the archive of news entries from its keys and sort times up to the export and clear
 * commands. Entries live in three lists, current and archived side by side, told apart by a flag.
 * The cap of 300 counts both, so current entries shrink the room left for archived ones, and
 * saving applies that cap to the caller's lists before writing JSON. Reading marks what it finds
 * as archived, and restoring merges it into the settings by key. The commands run against scripted
 * dialogs, a temporary home and a constant time, so texts, file names and log lines can be
 * compared exactly.
 */
#include "persistence/archive.h"

#include "core/app_logging.h"
#include "platform/atomic_file.h"
#include "support/log_tail.h"
#include "support/scripted_prompts.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tevlo::persistence {
namespace {

namespace chrono = std::chrono;
namespace fs = std::filesystem;
using news::Article;
using news::EntryLists;
using news::RecentComment;
using news::ServiceEntry;
using nlohmann::ordered_json;

using testing::LogTail;

// The placeholder lets a comparison with a missing file fail with a readable text instead of
// reading an empty optional.
std::string file_text(const fs::path& path) { return platform::read_whole_file(path).value_or("<fehlt>"); }

// A record with the fields that `fill` sets.
template <class Record, class Fill>
Record make(Fill fill) {
    Record record;
    fill(record);
    return record;
}

// The URL is the entry's key, so tests choose it to make two articles the same or different.
// Without an archive time the entry has no date at all and sorts as the oldest.
Article article(const std::string& url, bool archived, const std::string& archived_iso = "") {
    return make<Article>([&](Article& a) {
        a.title = "Titel " + url;
        a.url = url;
        a.archived = archived;
        a.archived_iso = archived_iso;
    });
}
RecentComment comment(const std::string& id, bool archived, const std::string& archived_iso = "") {
    return make<RecentComment>([&](RecentComment& c) {
        c.author = "Anna";
        c.article_title = "Hafen";
        c.comment_id = id;
        c.archived = archived;
        c.archived_iso = archived_iso;
    });
}
ServiceEntry service(const std::string& id, bool archived, const std::string& archived_iso = "") {
    return make<ServiceEntry>([&](ServiceEntry& e) {
        e.category = "jobs";
        e.title = "Koch " + id;
        e.entry_id = id;
        e.archived = archived;
        e.archived_iso = archived_iso;
    });
}

// Collects in the order articles, service entries, comments, which is also the order in which
// equal sort times are kept. The tie test compares this result directly, so changing the order
// here breaks it.
std::vector<std::string> archived_keys(const EntryLists& lists) {
    std::vector<std::string> keys;
    for (const auto& a : lists.articles) {
        if (a.archived) keys.push_back(a.url);
    }
    for (const auto& s : lists.service_entries) {
        if (s.archived) keys.push_back(s.entry_id);
    }
    for (const auto& c : lists.comments) {
        if (c.archived) keys.push_back(c.comment_id);
    }
    return keys;
}

// `count` current entries spread over the three kinds.
EntryLists current_entries(int count) {
    // Deals the entries out in turn, so 280 gives 94 articles, 93 comments and 93 service entries.
    // This shows that the cap counts the three lists together and not one by one.
    EntryLists lists;
    for (int i = 0; i < count; ++i) {
        const std::string id = "aktuell-" + std::to_string(i);
        if (i % 3 == 0) {
            lists.articles.push_back(article(id, false));
        } else if (i % 3 == 1) {
            lists.comments.push_back(comment(id, false));
        } else {
            lists.service_entries.push_back(service(id, false));
        }
    }
    return lists;
}

// Meant for 0 to 1439; from 1440 on the hour would reach 24 and no longer be a valid time. Minute
// 49 gives 00:49.
std::string minute_of_day(int minute) {
    char text[32];
    std::snprintf(text, sizeof(text), "2025-05-12T%02d:%02d:00", minute / 60, minute % 60);
    return text;
}

// Gives a local time without a zone, the same type the sort time has, so the two compare directly.
chrono::local_seconds at(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
    return chrono::local_days(chrono::year(y) / chrono::month(mo) / chrono::day(d)) + chrono::hours(h) +
           chrono::minutes(mi) + chrono::seconds(s);
}

// Each key uses the strongest identity that is left: an article its URL, then its title; a comment
// its id, then its own URL, then author, article title and article URL joined by bars. A service
// entry without an id goes straight to the joined form, even though it has a URL. Texts are
// lower-cased, umlauts included, so spelling in capitals does not make a second entry.
TEST(ArchiveKeys, FallBackToFoldedTextsWhenIdentitiesAreEmpty) {
    Article a = article("https://x/a/", true);
    a.title = "STRASSE";
    EXPECT_EQ(_archive_article_key(a), "https://x/a/");
    a.url.clear();
    EXPECT_EQ(_archive_article_key(a), "strasse");

    RecentComment c = comment("c1", true);
    c.author = "ANNA";
    c.article_title = "Fähre";
    c.article_url = "u";
    c.comment_url = "https://x/a/#c1";
    EXPECT_EQ(_archive_comment_key(c), "c1");
    c.comment_id.clear();
    EXPECT_EQ(_archive_comment_key(c), "https://x/a/#c1");
    c.comment_url.clear();
    EXPECT_EQ(_archive_comment_key(c), "anna|fähre|u");

    ServiceEntry e = service("e1", true);
    e.title = "KOCH";
    e.url = "u";
    EXPECT_EQ(_archive_service_key(e), "e1");
    e.entry_id.clear();
    EXPECT_EQ(_archive_service_key(e), "jobs|koch|u");
}

// Both times are parsed on their own and the later one counts; one that cannot be read is ignored,
// so "gestern" leaves the archive time in charge. A date alone means midnight, and fractions of a
// second are dropped. Impossible values such as 30 February or hour 25 are rejected rather than
// rolled over, and trailing text spoils the whole value.
TEST(ArchiveSortTime, TakesTheLaterReadableTime) {
    struct Case {
        std::string published_iso;
        std::string archived_iso;
        chrono::local_seconds expected;
    };
    // The value for entries with no readable time. It is below every real date, so such entries
    // are the first to go when the archive is trimmed.
    const auto earliest = chrono::local_seconds::min();
    const std::vector<Case> cases = {
        {"2025-05-12T14:03", "2025-05-13T08:00:05", at(2025, 5, 13, 8, 0, 5)},
        {"2025-05-14T09:30", "2025-05-13T08:00:05", at(2025, 5, 14, 9, 30)},
        {"2025-05-12", "", at(2025, 5, 12, 0, 0)},
        {"gestern", "2025-05-13T08:00:05.123456", at(2025, 5, 13, 8, 0, 5)},
        // Berlin is two hours ahead of UTC in May.
        {"2025-05-12T10:00:00+00:00", "", at(2025, 5, 12, 12, 0)},
        {"2025-05-12T10:00Z", "", at(2025, 5, 12, 12, 0)},
        {"", "", earliest},
        {"2025-02-30T10:00", "2025-05-12T25:00", earliest},
        {"2025-05-12T10:00 Uhr", "", earliest},
    };
    for (const auto& [published, archived, expected] : cases) {
        Article a = article("a", true, archived);
        a.published_iso = published;
        EXPECT_EQ(_archive_sort_datetime(a), expected) << published << " / " << archived;
    }
    // The other two kinds go through the same function: a comment dated by its publication alone,
    // a service entry by its archive time alone.
    RecentComment c = comment("c", true);
    c.published_iso = "2025-05-12T14:03";
    EXPECT_EQ(_archive_sort_datetime(c), at(2025, 5, 12, 14, 3));
    EXPECT_EQ(_archive_sort_datetime(service("s", true, "2025-05-12T14:03:09")), at(2025, 5, 12, 14, 3, 9));
}

// With 280 current entries, 300 - 280 leaves room for 20 archived ones. Of the 50 present, 30 must
// go, and those kept are minutes 30 to 49.
TEST(ArchiveLimit, KeepsTheLatestArchivedEntriesWithinTheAllowance) {
    EntryLists lists = current_entries(280);
    // 50 archived entries, their times shuffled across the kinds; minute i.
    std::vector<int> minutes(50);
    for (int i = 0; i < 50; ++i) {
        // 17 and 50 share no factor, so the products run through each minute from 0 to 49 exactly
        // once, but out of order: 0, 17, 34, 1 and so on. Trimming by position instead of by time
        // would therefore keep the wrong entries.
        minutes[static_cast<std::size_t>(i)] = (i * 17) % 50;
    }
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        const std::string id = "archiv-" + std::to_string(minutes[i]);
        const std::string time = minute_of_day(minutes[i]);
        if (i % 3 == 0) {
            lists.articles.push_back(article(id, true, time));
        } else if (i % 3 == 1) {
            lists.comments.push_back(comment(id, true, time));
        } else {
            lists.service_entries.push_back(service(id, true, time));
        }
    }
    // Taken before the limit is applied, because that call changes the lists in place.
    EntryLists expected_current = lists;
    std::erase_if(expected_current.articles, [](const auto& e) { return e.archived; });
    std::erase_if(expected_current.comments, [](const auto& e) { return e.archived; });
    std::erase_if(expected_current.service_entries, [](const auto& e) { return e.archived; });

    const LogTail log;
    EXPECT_EQ(_enforce_archive_limit(lists), 30U);

    std::vector<std::string> kept = archived_keys(lists);
    // The kept keys come grouped by kind, not by time, so both sides are sorted as text before
    // they are compared.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> latest;
    for (int minute = 30; minute < 50; ++minute) {
        latest.push_back("archiv-" + std::to_string(minute));
    }
    std::sort(latest.begin(), latest.end());
    EXPECT_EQ(kept, latest);
    EXPECT_EQ(archived_entry_count(lists), 20U);
    EntryLists current_after = lists;
    std::erase_if(current_after.articles, [](const auto& e) { return e.archived; });
    std::erase_if(current_after.comments, [](const auto& e) { return e.archived; });
    std::erase_if(current_after.service_entries, [](const auto& e) { return e.archived; });
    EXPECT_EQ(current_after, expected_current) << "current entries and their order stay";
    EXPECT_TRUE(
        log.logged("INFO", "Archivgrenze angewendet | max_gesamt=300 | aktuell=280 | archiv_max=20 | entfernt=30"))
        << log.text();
}

// 300 - 310 would be negative; the allowance stops at 0 instead, as the log line shows. Even
// entries dated 2030 are removed, since no date can win a place that does not exist.
TEST(ArchiveLimit, MoreCurrentEntriesThanTheCapRemoveTheWholeArchive) {
    EntryLists lists = current_entries(310);
    const EntryLists current = lists;
    lists.articles.push_back(article("a", true, "2030-01-01T00:00:00"));
    lists.comments.push_back(comment("c", true, "2030-01-01T00:00:00"));
    const LogTail log;
    EXPECT_EQ(_enforce_archive_limit(lists), 2U);
    EXPECT_EQ(lists, current);
    EXPECT_TRUE(
        log.logged("INFO", "Archivgrenze angewendet | max_gesamt=300 | aktuell=310 | archiv_max=0 | entfernt=2"));
}

// With equal times the order of kinds decides, and within a kind the order in the list. At 297
// current entries three places are left for four archived ones, so the comment drops out; at 299
// only the first article stays.
TEST(ArchiveLimit, EqualSortTimesKeepArticlesThenServiceEntriesThenComments) {
    const std::string same = "2025-05-12T10:00:00";
    struct Case {
        int current;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {297, {"a1", "a2", "s1"}},
        {298, {"a1", "a2"}},
        {299, {"a1"}},
    };
    for (const auto& [current, kept] : cases) {
        EntryLists lists = current_entries(current);
        // The comment comes first in the settings, yet walks last.
        lists.comments.insert(lists.comments.begin(), comment("c1", true, same));
        lists.service_entries.push_back(service("s1", true, same));
        lists.articles.push_back(article("a1", true, same));
        lists.articles.push_back(article("a2", true, same));
        _enforce_archive_limit(lists);
        // The returned count is not needed here; the surviving keys already tell which entries
        // lost their place.
        EXPECT_EQ(archived_keys(lists), kept) << current;
    }
}

// 298 current and 2 archived entries make exactly 300, so the cap itself is still allowed. The log
// stays silent, which keeps ordinary saves from filling it.
TEST(ArchiveLimit, WithinTheAllowanceNothingChangesAndNothingIsLogged) {
    EntryLists lists = current_entries(298);
    lists.articles.push_back(article("a", true));
    lists.comments.push_back(comment("c", true));
    const EntryLists before = lists;
    const LogTail log;
    EXPECT_EQ(_enforce_archive_limit(lists), 0U);
    EXPECT_EQ(lists, before);
    EXPECT_EQ(log.text().find("Archivgrenze"), std::string::npos);
}

// Entries of the settings keep their places and flags; those from the file are appended in file
// order if their key is not there yet. A current entry thus wins over its archived copy, and a
// repeated key in the file counts once.
TEST(ArchiveRestore, KeepsEachArchivedEntryOnceAndNeverBesideItsCurrentSelf) {
    EntryLists settings;
    settings.articles = {article("https://x/archiv-einstellungen/", true), article("https://x/aktuell/", false),
                         article("https://x/aktuell-2/", false)};
    settings.comments = {comment("c-aktuell", false)};
    settings.service_entries = {service("s-aktuell", false)};

    EntryLists file;
    // Has neither URL nor title and therefore no key, so it is dropped. The next article has only
    // a title, which serves as its key, and it comes back marked as archived although the flag is
    // not set here.
    Article untitled;
    Article without_url;
    without_url.title = "Ohne Adresse";
    file.articles = {article("https://x/aktuell/", true), article("https://x/neu/", true),
                     article("https://x/archiv-einstellungen/", true), article("https://x/neu/", true), untitled,
                     without_url};
    file.comments = {comment("c-aktuell", true), comment("c-alt", true)};
    file.service_entries = {service("s-alt", true), service("s-aktuell", true), service("s-alt", true)};

    restore_archive_entries(settings, file);

    std::vector<std::pair<std::string, bool>> articles;
    for (const Article& a : settings.articles) {
        // Mirrors the key rule, so the article without a URL can be recognised by its title in the
        // comparison.
        articles.emplace_back(a.url.empty() ? a.title : a.url, a.archived);
    }
    const std::vector<std::pair<std::string, bool>> expected = {
        {"https://x/aktuell/", false},  {"https://x/aktuell-2/", false}, {"https://x/archiv-einstellungen/", true},
        {"https://x/neu/", true},       {"Ohne Adresse", true},
    };
    EXPECT_EQ(articles, expected);
    EXPECT_EQ(settings.comments, (std::vector{comment("c-aktuell", false), comment("c-alt", true)}));
    EXPECT_EQ(settings.service_entries, (std::vector{service("s-aktuell", false), service("s-alt", true)}));
}

class ArchiveFile : public ::testing::Test {
protected:
    testing::TempHome home;
    // Built from home, which must therefore be declared first.
    fs::path path = home.path() / "daten" / "archivierte-eintraege.json";

    void write(const std::string& text) {
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a test loads it.
        std::ofstream(path, std::ios::binary) << text;
    }
};

// Bad parts are skipped one at a time: the text and the number among the articles are passed over,
// and an object in place of the comments array gives no comments. The archived flag is set
// whatever the file says, while the read flag is taken from it.
TEST_F(ArchiveFile, ReadsEveryObjectOfTheThreeArraysAsArchived) {
    write(R"({"version": 1, "articles": [{"title": "Hafenfest", "url": "https://x/hafenfest/", "archived": false},
              "kein Objekt", 7],
              "comments": {"kein": "Array"},
              "service_entries": [{"category": "jobs", "title": "Koch", "entry_id": "e1", "read": false}]})");
    const EntryLists lists = _load_archive_entries_from_file(path);
    ASSERT_EQ(lists.articles.size(), 1U);
    EXPECT_EQ(lists.articles[0].title, "Hafenfest");
    EXPECT_TRUE(lists.articles[0].archived);
    EXPECT_TRUE(lists.comments.empty());
    ASSERT_EQ(lists.service_entries.size(), 1U);
    EXPECT_TRUE(lists.service_entries[0].archived);
    EXPECT_FALSE(lists.service_entries[0].read);
}

// A missing file is the normal state before the first save, so it must not produce a warning.
// Valid JSON whose top level is an array instead of an object is treated the same way.
TEST_F(ArchiveFile, MissingOrForeignFilesGiveAnEmptyArchiveQuietly) {
    const LogTail log;
    EXPECT_EQ(_load_archive_entries_from_file(path), EntryLists{});
    write(R"([{"title": "Hafenfest"}])");
    EXPECT_EQ(_load_archive_entries_from_file(path), EntryLists{});
    EXPECT_EQ(log.text().find("Archivdatei"), std::string::npos);
}

// Broken JSON must not stop the program: the reader logs the parse error and returns an empty
// archive. The file gets no protection after that, so the next save replaces its content.
TEST_F(ArchiveFile, ADamagedFileIsLoggedReadAsEmptyAndOverwrittenByTheNextSave) {
    write(R"({"articles": [{"title": "Hafenfest")");
    const LogTail log;
    EXPECT_EQ(_load_archive_entries_from_file(path), EntryLists{});
    EXPECT_NE(log.text().find(" | WARNING | "), std::string::npos);
    EXPECT_NE(log.text().find("Archivdatei konnte nicht gelesen werden | fehler=[json.exception.parse_error"),
              std::string::npos)
        << log.text();

    EntryLists lists;
    lists.articles = {article("https://x/a/", true)};
    save_archive_file(path, lists, "2025-05-12T10:00:00");
    EXPECT_EQ(_load_archive_entries_from_file(path).articles, lists.articles);
}

// In contrast to a missing path, one that exists but cannot be read as a file leaves a log entry.
// The result is an empty archive in both cases.
TEST_F(ArchiveFile, AnUnreadableFileIsLogged) {
    fs::create_directories(path);  // a folder where the file should be
    const LogTail log;
    EXPECT_EQ(_load_archive_entries_from_file(path), EntryLists{});
    EXPECT_NE(log.text().find("Archivdatei konnte nicht gelesen werden | fehler="), std::string::npos);
}

// Compares the whole text, so key order, two-space indentation, unescaped umlauts and the absence
// of a final newline are all part of the format. Lists without archived entries are written as
// empty arrays instead of being left out.
TEST_F(ArchiveFile, HoldsOnlyArchivedEntriesInTheFixedLayout) {
    EntryLists lists;
    Article ferry = article("https://x/f/", true, "2025-05-12T09:00:00");
    ferry.title = "Neue Fähre";
    ferry.published_iso = "2025-05-12T08:00";
    lists.articles = {article("https://x/aktuell/", false), ferry};
    lists.service_entries = {service("s-aktuell", false)};
    save_archive_file(path, lists, "2025-05-12T10:00:00");
    EXPECT_EQ(file_text(path), R"({
  "version": 1,
  "updated_iso": "2025-05-12T10:00:00",
  "max_total_entries": 300,
  "articles": [
    {
      "title": "Neue Fähre",
      "url": "https://x/f/",
      "image_url": "",
      "summary": "",
      "published_text": "",
      "published_iso": "2025-05-12T08:00",
      "read": true,
      "archived": true,
      "archived_iso": "2025-05-12T09:00:00"
    }
  ],
  "comments": [],
  "service_entries": []
})");
}

// The current article and comment are missing after loading, because only archived entries are
// written. The meeting has its optional fields set and is unread, to show that they survive the
// round trip.
TEST_F(ArchiveFile, ReadsBackWhatItSaved) {
    EntryLists lists;
    lists.articles = {article("https://x/aktuell/", false), article("https://x/alt/", true, "2025-05-12T09:00:00")};
    lists.comments = {comment("c1", true, "2025-05-12T09:00:00"), comment("c2", false)};
    ServiceEntry meeting = service("m1", true);
    meeting.category = "meetings";
    meeting.category_label = "Sitzung";
    meeting.event_iso = "2025-05-20T18:00";
    meeting.read = false;
    lists.service_entries = {meeting};
    save_archive_file(path, lists, "2025-05-12T10:00:00");
    const EntryLists loaded = _load_archive_entries_from_file(path);
    EXPECT_EQ(loaded.articles, std::vector{lists.articles[1]});
    EXPECT_EQ(loaded.comments, std::vector{lists.comments[0]});
    EXPECT_EQ(loaded.service_entries, lists.service_entries);
}

// 300 current entries leave no room, so the archived one disappears from the caller's lists as
// well as from the file. A failed write, in contrast, is logged and leaves the lists as they were.
TEST_F(ArchiveFile, SavingAppliesTheCapAndSurvivesAWriteFailure) {
    EntryLists lists = current_entries(300);
    lists.articles.push_back(article("https://x/alt/", true));
    save_archive_file(path, lists, "2025-05-12T10:00:00");
    EXPECT_EQ(archived_entry_count(lists), 0U);
    EXPECT_EQ(ordered_json::parse(file_text(path))["articles"], ordered_json::array());

    const fs::path blocked = home.path() / "eine-datei" / "archiv.json";
    // A regular file stands where the target's folder would have to be, so the folder cannot be
    // created and the write must fail.
    std::ofstream(home.path() / "eine-datei") << "x";
    EntryLists small;
    small.articles = {article("https://x/a/", true)};
    const EntryLists before = small;
    const LogTail log;
    save_archive_file(blocked, small, "2025-05-12T10:00:00");
    EXPECT_EQ(small, before);
    EXPECT_NE(log.text().find(" | WARNING | "), std::string::npos);
    EXPECT_NE(log.text().find("Archivdatei konnte nicht geschrieben werden | fehler="), std::string::npos);

    save_archive_file({}, small, "2025-05-12T10:00:00");  // path not yet known: nothing happens
}

class ArchiveCommands : public ArchiveFile {
protected:
    // Goes into both the suggested export name and the saved updated_iso, so tests can spell out
    // the exact text.
    const chrono::local_seconds now = at(2025, 6, 1, 9, 30, 5);
    testing::ScriptedPrompts dialogs;
    EntryLists lists;

    void SetUp() override {
        // One current entry and two archived ones of different kinds, so a count of 2 shows that
        // only archived entries are counted.
        lists.articles = {article("https://x/aktuell/", false), article("https://x/alt/", true, "2025-05-01T08:00:00")};
        lists.comments = {comment("c-alt", true, "2025-05-01T08:00:00")};
    }
};

TEST_F(ArchiveCommands, ExportOfAnEmptyArchiveOnlySaysSo) {
    // Removes the archived article at the end of the list and leaves the current one. The archive
    // counts as empty although the lists are not.
    lists.articles.pop_back();
    lists.comments.clear();
    const LogTail log;
    export_archive(path, lists, dialogs, now);
    EXPECT_EQ(dialogs.infos, std::vector<std::string>{"Das Archiv ist leer."});
    EXPECT_TRUE(dialogs.save_requests.empty());
    EXPECT_TRUE(log.logged("INFO", "Archivexport uebersprungen | grund=leer"));
}

// No save answer is set, which the prompts treat as a cancelled dialog. The archive file is
// written before the user is asked, so it is up to date even though no copy is made.
TEST_F(ArchiveCommands, CancellingTheExportCopiesNothing) {
    const LogTail log;
    export_archive(path, lists, dialogs, now);
    EXPECT_EQ(dialogs.save_requests, (std::vector<std::pair<std::string, std::string>>{
                                         {"Archiv exportieren", "tevlo-news-watcher-archiv-20250601-093005.json"}}));
    EXPECT_TRUE(dialogs.infos.empty());
    EXPECT_TRUE(dialogs.clipboard.empty());
    EXPECT_TRUE(log.logged("INFO", "Archivexport abgebrochen | grund=anwender"));
    EXPECT_EQ(ordered_json::parse(file_text(path))["updated_iso"], "2025-06-01T09:30:05") << "saved first";
}

// The target already exists and is replaced completely. The copy takes over the modification time
// of the archive file, and its name has a space and an umlaut to show that such paths reach the
// clipboard and the message unchanged.
TEST_F(ArchiveCommands, ExportCopiesTheArchiveFileAndPutsThePathOnTheClipboard) {
    const fs::path target = home.path() / "Export Ü.json";
    std::ofstream(target) << "alter Inhalt, der ersetzt wird";
    dialogs.save_answer = target;
    const LogTail log;
    export_archive(path, lists, dialogs, now);

    EXPECT_EQ(file_text(target), file_text(path));
    EXPECT_EQ(fs::last_write_time(target), fs::last_write_time(path));
    EXPECT_EQ(dialogs.clipboard, std::vector{target.string()});
    EXPECT_EQ(dialogs.infos, std::vector<std::string>{"Archiv exportiert:\n" + target.string() +
                                                      "\n\nDer Pfad wurde in die Zwischenablage kopiert."});
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(log.logged("INFO", "Archiv exportiert | ziel=" + target.string() + " | eintraege=2"));
}

TEST_F(ArchiveCommands, TheExportIsTheUsersFileWithTheUsualPermissions) {
    // With this mask a newly created file gets 0666 without the write bits of group and others,
    // that is 0644. The mask applies to the whole process, so the old one is put back right after
    // the export, before any check can fail.
    const mode_t before = ::umask(022);
    dialogs.save_answer = home.path() / "export.json";
    export_archive(path, lists, dialogs, now);
    ::umask(before);
    EXPECT_EQ(fs::status(*dialogs.save_answer).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write)
        << "the program's own archive stays private";
}

TEST_F(ArchiveCommands, ExportToTheArchiveItselfCopiesNothingButSucceeds) {
    // Names the same file with an extra "." in the path, so comparing the path texts would not
    // notice it. The clipboard still receives the spelling the user chose.
    const fs::path same = path.parent_path() / "." / path.filename();
    dialogs.save_answer = same;
    export_archive(path, lists, dialogs, now);
    EXPECT_EQ(_load_archive_entries_from_file(path).articles.size(), 1U);
    EXPECT_EQ(dialogs.clipboard, std::vector{same.string()});
    ASSERT_EQ(dialogs.infos.size(), 1U);
    EXPECT_TRUE(dialogs.infos[0].starts_with("Archiv exportiert:\n"));
    EXPECT_TRUE(dialogs.errors.empty());
}

// A clipboard failure counts as a failed export just like a missing target folder: one error
// dialog, a warning in the log and no success message.
TEST_F(ArchiveCommands, ExportFailuresAreShownWithTheirReason) {
    struct Case {
        fs::path target;
        bool clipboard_fails;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {home.path() / "gibt-es-nicht" / "export.json", false, ""},
        {home.path() / "export.json", true, "Zwischenablage belegt"},
    };
    for (const auto& [target, clipboard_fails, reason] : cases) {
        // New prompts for each case, so that the count of one error is not added to by the case
        // before.
        testing::ScriptedPrompts answering;
        answering.save_answer = target;
        answering.clipboard_fails = clipboard_fails;
        const LogTail log;
        export_archive(path, lists, answering, now);
        ASSERT_EQ(answering.errors.size(), 1U) << target;
        EXPECT_TRUE(answering.errors[0].starts_with("Das Archiv konnte nicht exportiert werden.\n\n")) << target;
        EXPECT_TRUE(answering.errors[0].ends_with(reason)) << answering.errors[0];
        EXPECT_TRUE(answering.infos.empty()) << target;
        EXPECT_NE(log.text().find(" | WARNING | "), std::string::npos);
        EXPECT_NE(log.text().find("Archivexport fehlgeschlagen | ziel=" + target.string() + " | fehler="),
                  std::string::npos);
    }
}

// Runs the command twice on the same lists. Answering no leaves lists and disk untouched and does
// not call the refresh callback. Answering yes removes the 12 archived entries, writes the empty
// archive to disk and refreshes once.
TEST_F(ArchiveCommands, ClearAsksWithTheCountAndKeepsEverythingOnNo) {
    lists = current_entries(5);
    for (int i = 0; i < 12; ++i) {
        // All go behind the current service entry, so after clearing, the lists must equal a new
        // set of five current entries, order included.
        lists.service_entries.push_back(service("alt-" + std::to_string(i), true));
    }
    const EntryLists before = lists;
    int refreshed = 0;
    const LogTail log;
    clear_archive(path, lists, dialogs, now, [&] { ++refreshed; });
    EXPECT_EQ(dialogs.questions,
              std::vector<std::string>{"Sollen 12 archivierte Einträge gelöscht werden?\n\nAktuelle Einträge "
                                       "bleiben erhalten. Diese Aktion löscht nur das lokale Archiv."});
    EXPECT_EQ(lists, before);
    EXPECT_EQ(refreshed, 0);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(log.logged("INFO", "Archiv leeren abgebrochen | eintraege=12"));

    dialogs.yes_answer = true;
    clear_archive(path, lists, dialogs, now, [&] { ++refreshed; });
    EXPECT_EQ(lists, current_entries(5));
    EXPECT_EQ(refreshed, 1);
    const ordered_json saved = ordered_json::parse(file_text(path));
    EXPECT_EQ(saved["articles"], ordered_json::array());
    EXPECT_EQ(saved["comments"], ordered_json::array());
    EXPECT_EQ(saved["service_entries"], ordered_json::array());
    EXPECT_EQ(dialogs.infos, std::vector<std::string>{"Archiv geleert: 12 Einträge gelöscht."});
    EXPECT_TRUE(log.logged("INFO", "Archiv geleert | eintraege=12"));
}

// Current entries alone do not count as an archive, so the user gets a notice instead of a
// question. The callback fails the test if it is called, because nothing has changed that would
// need a refresh.
TEST_F(ArchiveCommands, ClearingAnEmptyArchiveAsksNothing) {
    lists = current_entries(3);
    const LogTail log;
    clear_archive(path, lists, dialogs, now, [] { FAIL() << "no refresh"; });
    EXPECT_EQ(dialogs.infos, std::vector<std::string>{"Das Archiv ist bereits leer."});
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_TRUE(log.logged("INFO", "Archiv leeren uebersprungen | grund=leer"));
}

}  // namespace
}  // namespace tevlo::persistence
