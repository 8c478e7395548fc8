/*
 * Checks the timeline model from the stored lists to the click on an entry. Records of three types
 * are merged into one sorted and filtered list, whose entries feed the search and the view. The
 * entries point back at the stored records, so opening one changes the lists themselves, as
 * marking all does. Desktop calls go through an interface that a recording fake replaces. Texts
 * and log lines are compared literally, including their mixed spelling of umlauts, so a reworded
 * message fails here.
 */
#include "headlines/timeline_model.h"

#include "support/log_tail.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tevlo::headlines {
namespace {

using news::Article;
using news::EntryLists;
using news::RecentComment;
using news::ServiceEntry;
using testing::LogTail;

// The expected texts count these five topics, as in "5 Ressorts aktiv"; a further topic would
// change them.
const TopicSet ALL_TOPICS{core::Topic::news, core::Topic::jobs, core::Topic::homes, core::Topic::meetings,
                          core::Topic::comments};

Article article(std::string title, std::string iso, bool read = false, bool archived = false) {
    Article record;
    record.title = std::move(title);
    record.url = "https://tevlo.example/artikel/";
    record.published_iso = std::move(iso);
    record.read = read;
    record.archived = archived;
    return record;
}

// The entry title is made from author and article title, so "Eva" appears in the timeline as "Eva
// zu Stadtfest".
RecentComment comment(std::string author, std::string iso, bool read = false, bool archived = false) {
    RecentComment record;
    record.author = std::move(author);
    record.article_title = "Stadtfest";
    record.article_url = "https://tevlo.example/stadtfest/";
    record.comment_url = "https://tevlo.example/stadtfest/#comment-1";
    record.published_iso = std::move(iso);
    record.read = read;
    record.archived = archived;
    return record;
}

ServiceEntry service(std::string category, std::string title, std::string iso = {}, bool read = false,
                     bool archived = false) {
    ServiceEntry record;
    // Has to come before the next line, which moves category away. Anything but jobs and homes,
    // the empty category included, gets the label "Sitzung".
    record.category_label = category == "jobs" ? "Job" : category == "homes" ? "Wohnung" : "Sitzung";
    record.category = std::move(category);
    record.title = std::move(title);
    record.url = "https://tevlo.example/service/";
    record.published_iso = std::move(iso);
    record.read = read;
    record.archived = archived;
    return record;
}

std::vector<std::string> titles_of(const std::vector<TimelineEntry>& entries) {
    std::vector<std::string> titles;
    for (const TimelineEntry& entry : entries) {
        titles.push_back(entry.title);
    }
    return titles;
}

// Records the desktop calls; a clipboard failure throws like the real one.
struct FakeActions : TimelineActions {
    std::vector<std::string> opened;
    std::vector<std::string> copied;
    // Makes the copy throw before it records anything, so copied then stays as it was.
    bool clipboard_fails = false;

    void open_url(const std::string& url) override { opened.push_back(url); }
    void copy_to_clipboard(const std::string& text) override {
        if (clipboard_fails) {
            throw std::runtime_error("Zwischenablage belegt");
        }
        copied.push_back(text);
    }
};

TEST(TimelineOrder, CurrentBeforeArchivedUnreadBeforeReadNewestFirst) {
    EntryLists lists;
    lists.articles = {article("A alt", "2026-06-01T08:00"), article("A undatiert", ""),
                      article("A archiv ungelesen", "2026-06-09T08:00", false, true),
                      article("A neu", "2026-06-05T14:30"), article("A gelesen", "2026-06-04T10:00", true)};
    lists.service_entries = {service("jobs", "S undatiert"), service("jobs", "S gleichzeitig", "2026-06-05T14:30"),
                             service("homes", "S archiv gelesen", "2026-06-08", true, true)};
    lists.comments = {comment("C undatiert", ""), comment("C gelesen", "2026-06-01T07:00", true)};

    // Three keys apply in turn: current before archived, unread before read, then newest first
    // with undated records at the end. Records equal in all three keep the order article, service
    // entry, comment, which is why "A neu" precedes "S gleichzeitig" at 14:30. The entries hold
    // pointers into lists, so its vectors must not grow while the entries are in use.
    const std::vector<TimelineEntry> entries = _all_timeline_entries(lists, ALL_TOPICS);
    EXPECT_EQ(titles_of(entries),
              (std::vector<std::string>{"A neu", "S gleichzeitig", "A alt", "A undatiert", "S undatiert",
                                        "C undatiert zu Stadtfest", "A gelesen", "C gelesen zu Stadtfest",
                                        "A archiv ungelesen", "S archiv gelesen"}));

    EXPECT_EQ(titles_of(_all_timeline_entries(lists, ALL_TOPICS, false)),
              (std::vector<std::string>{"A neu", "S gleichzeitig", "A alt", "A undatiert", "S undatiert",
                                        "C undatiert zu Stadtfest", "A gelesen", "C gelesen zu Stadtfest"}));

    // The source is the stored record itself.
    ASSERT_EQ(std::get<Article*>(entries.front().source), &lists.articles[3]);
}

TEST(TimelineOrder, TopicsSpuriousMeetingsAndUnknownCategoriesFilterTheTimeline) {
    EntryLists lists;
    lists.articles = {article("Artikel", "2026-06-05T10:00")};
    // Two kinds of record are dropped even with all topics active: a meetings entry such as
    // "Sitzungsraum gesperrt", and one whose category matches no topic. The second title also
    // contains "Sitzungsraum" yet stays, so that word alone does not decide.
    lists.service_entries = {service("meetings", "Sitzungsraum gesperrt"),
                             service("meetings", "Sitzung im Sitzungsraum"),
                             service("", "Ohne Kategorie"), service("jobs", "Koch gesucht")};
    lists.comments = {comment("Eva", "")};

    EXPECT_EQ(titles_of(_all_timeline_entries(lists, ALL_TOPICS)),
              (std::vector<std::string>{"Artikel", "Sitzung im Sitzungsraum", "Koch gesucht", "Eva zu Stadtfest"}));
    EXPECT_EQ(titles_of(_all_timeline_entries(lists, {core::Topic::jobs, core::Topic::comments})),
              (std::vector<std::string>{"Koch gesucht", "Eva zu Stadtfest"}));
    EXPECT_TRUE(_all_timeline_entries(lists, {}).empty());
}

TEST(TimelineEntryMap, FieldsPerRecordType) {
    EntryLists lists;
    lists.articles = {article("Titel", "2026-06-05T10:00")};
    lists.articles[0].published_text = "05.06.2026 10:00 Uhr";
    lists.service_entries = {service("jobs", "Koch gesucht", "2026-06-04")};
    // Archived, so it sorts last and is entries[2] below. Without its own address, which the next
    // line clears, the entry falls back to the article's.
    lists.comments = {comment("Eva", "2026-06-03T09:00", true, true)};
    lists.comments[0].comment_url.clear();

    const std::vector<TimelineEntry> entries = _all_timeline_entries(lists, ALL_TOPICS);
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[0].kind, "news");
    EXPECT_EQ(entries[0].label, "Artikel");
    EXPECT_EQ(entries[0].summary, "Artikel auf der Startseite.");
    EXPECT_EQ(entries[0].published_text, "05.06.2026 10:00 Uhr");
    EXPECT_EQ(entries[1].kind, "jobs");
    EXPECT_EQ(entries[1].label, "Job");
    EXPECT_EQ(entries[1].summary, "Eintrag unter Job.");
    EXPECT_EQ(entries[2].kind, "comments");
    EXPECT_EQ(entries[2].label, "Kommentar");
    EXPECT_EQ(entries[2].summary, "Direkt zum Kommentar.");
    EXPECT_EQ(entries[2].url, "https://tevlo.example/stadtfest/");
    EXPECT_TRUE(entries[2].read);
    EXPECT_TRUE(entries[2].archived);
    // The entry carries the stored text as it is; no date is made from the iso value at this
    // stage.
    EXPECT_EQ(entries[2].published_text, "");
}

std::string repeated_words(int count, const std::string& word) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i == 0 ? "" : " ") + word;
    }
    return text;
}

TEST(TimelinePreview, WordAndCharacterCuts) {
    // Expected after the length cut: 39 words of six letters have 39 * 6 + 38 = 272 characters and
    // stay below the word limit of forty, so the length decides. The cut falls back to a whole
    // word, leaving 29 words or 202 characters.
    const std::string twenty_nine = repeated_words(29, "abcdef");
    // Exactly forty words and 201 characters, which is still uncut. With one more word the text is
    // cut to these forty, and the closing "!!" goes before " ..." is added.
    const std::string forty = repeated_words(39, "wort") + " ende!!";
    // With no blank to cut at, a single long word is returned whole.
    const std::string long_word(300, 'x');
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {repeated_words(39, "abcdef"), twenty_nine + " ..."},
        {forty + " mehr", repeated_words(39, "wort") + " ende ..."},
        {forty, forty},
        {long_word, long_word},
        {"  Zeile eins\n\n  Zeile\tzwei  ", "Zeile eins Zeile zwei"},
        {" \n\t ", ""},
        // Characters, not bytes: 150 umlauts are 300 bytes but stay uncut.
        {std::string(150, 'a') + " " + repeated_words(10, "ä"),
         std::string(150, 'a') + " " + repeated_words(10, "ä")},
        {repeated_words(100, "öö"), repeated_words(40, "öö") + " ..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_timeline_preview_text(c.text), c.expected) << c.text;
    }
}

TEST(TimelineTimestamp, TextsOfDatesTimesAndFallbacks) {
    struct Case {
        std::string iso;
        std::string fallback;
        std::string expected;
    };
    // Midnight counts as a real time when the fallback also names one, as in "0:00" or "0.00";
    // otherwise the date stands alone. The prefix for announced dates is carried over from the
    // fallback in one spelling. An iso value that cannot be read gives way to the fallback, and if
    // both are empty a fixed text appears.
    const std::vector<Case> cases = {
        {"2026-06-05T14:30", "", "05.06.2026 14:30 Uhr"},
        {"2026-06-05T00:00", "05.06.2026", "05.06.2026"},
        {"2026-06-05T00:00", "05.06.2026, 0:00", "05.06.2026 00:00 Uhr"},
        {"2026-06-05T00:00", "5.6.2026 0.00 Uhr", "05.06.2026 00:00 Uhr"},
        {"2026-06-05", "", "05.06.2026"},
        {"2026-06-05T18:00", "angekündigt: 05.06.2026 18:00 Uhr", "angekündigt: 05.06.2026 18:00 Uhr"},
        {"2026-06-05", "Angekuendigt: Juni", "angekündigt: 05.06.2026"},
        {"", "", "Ohne Datumsangabe"},
        {"", "angekündigt: bald", "angekündigt: bald"},
        {"kein Datum", "gestern", "gestern"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_entry_timestamp_text(c.iso, c.fallback), c.expected) << c.iso << " / " << c.fallback;
    }
}

TEST(TimelineSearch, AllTermsInAnyOrderAndCase) {
    EntryLists lists;
    lists.articles = {article("Neue Brücke eröffnet", "2026-06-05T14:30")};
    lists.articles[0].url = "https://tevlo.example/bruecke/";
    lists.service_entries = {service("meetings", "Bauausschuss", "2026-06-04")};
    lists.comments = {comment("Eva", "")};
    const std::vector<TimelineEntry> entries = _all_timeline_entries(lists, ALL_TOPICS);
    // Stops here if the order differs, because the table below pairs its flags with the entries by
    // index.
    ASSERT_EQ(titles_of(entries),
              (std::vector<std::string>{"Neue Brücke eröffnet", "Bauausschuss", "Eva zu Stadtfest"}));

    struct Case {
        std::string query;
        std::vector<bool> matches;
    };
    // All terms of a query must occur in one entry, in any order: "brücke sitzung" fits two
    // different entries and so matches neither. "sitzung" finds "Bauausschuss", which carries that
    // word in its label, and "bruecke" occurs in the article's address. "comment-1" finds nothing,
    // although the comment's address contains it.
    const std::vector<Case> cases = {
        {"", {true, true, true}},
        {"ERÖFFNET brücke", {true, false, false}},
        {"sitzung", {false, true, false}},
        {"05.06.2026 14:30", {true, false, false}},
        {"bruecke", {true, false, false}},
        {"stadtfest eva", {false, false, true}},
        {"comment-1", {false, false, false}},
        {"brücke sitzung", {false, false, false}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(_entry_matches_headlines_search(entries[i], c.query), c.matches[i])
                << c.query << " / " << entries[i].title;
        }
    }
}

TEST(TimelineCounts, HiddenTopicsAndSpuriousMeetingsCountZero) {
    EntryLists lists;
    lists.articles = {article("a", ""), article("b", "", true, true), article("c", "", false, true)};
    lists.comments = {comment("x", ""), comment("y", "", true)};
    lists.service_entries = {service("jobs", "Koch"), service("jobs", "Maler", "", true),
                             service("meetings", "Sitzungsraum gesperrt"),
                             service("meetings", "Sitzung im Sitzungsraum", "", true, true), service("", "kaputt")};

    EXPECT_EQ(_article_unread_count(lists, ALL_TOPICS), 2);
    EXPECT_EQ(_article_read_count(lists, ALL_TOPICS), 1);
    EXPECT_EQ(_comment_unread_count(lists, ALL_TOPICS), 1);
    EXPECT_EQ(_comment_read_count(lists, ALL_TOPICS), 1);
    // The spurious meeting and the entry without a category are left out, so of five service
    // entries one unread and two read remain.
    EXPECT_EQ(_service_unread_count(lists, ALL_TOPICS), 1);
    EXPECT_EQ(_service_read_count(lists, ALL_TOPICS), 2);
    EXPECT_EQ(_service_unread_count_for_category(lists, ALL_TOPICS, "meetings"), 0);
    EXPECT_EQ(_service_read_count_for_category(lists, ALL_TOPICS, "meetings"), 1);
    // Unread is 2 + 1 + 1 and read is 1 + 1 + 2 over articles, comments and service entries.
    // Archived records count like current ones.
    EXPECT_EQ(_unread_item_count(lists, ALL_TOPICS), 4);
    EXPECT_EQ(_read_item_count(lists, ALL_TOPICS), 4);

    const TopicSet without_comments_and_jobs{core::Topic::news, core::Topic::homes, core::Topic::meetings};
    EXPECT_EQ(_comment_unread_count(lists, without_comments_and_jobs), 0);
    EXPECT_EQ(_service_unread_count_for_category(lists, without_comments_and_jobs, "jobs"), 0);
    EXPECT_EQ(_service_read_count(lists, without_comments_and_jobs), 1);
    // The two unread articles are left: the unread comment and the unread job are hidden, and the
    // remaining meeting is read.
    EXPECT_EQ(_unread_item_count(lists, without_comments_and_jobs), 2);

    EXPECT_EQ(_unread_item_count(lists, {}), 0);
    EXPECT_EQ(_read_item_count(lists, {}), 0);
    EXPECT_EQ(_unread_status_text(_article_unread_count(lists, TopicSet{core::Topic::comments}), 0,
                                  _service_unread_count(lists, TopicSet{core::Topic::comments})),
              "Aktiv: keine neuen Einträge");
}

TEST(TimelineTexts, TopicAndUnreadStatus) {
    EXPECT_EQ(_timeline_topic_status_text(ALL_TOPICS), "5 Ressorts aktiv");
    EXPECT_EQ(_timeline_topic_status_text(TopicSet{core::Topic::jobs}), "1 Ressort aktiv, 4 ausgeblendet");
    EXPECT_EQ(_timeline_topic_status_text({}), "0 Ressorts aktiv, 5 ausgeblendet");

    struct Case {
        int articles, comments, services;
        std::string expected;
    };
    // The arguments come as articles, comments, services, but the text names services before
    // comments. Parts with a count of zero are left out, and a count of 1 takes the singular.
    const std::vector<Case> cases = {
        {2, 1, 0, "2 neue Artikel, 1 neuer Kommentar bei Tevlo News"},
        {1, 3, 1, "1 neuer Artikel, 1 neuer Service-Eintrag, 3 neue Kommentare bei Tevlo News"},
        {0, 0, 4, "4 neue Service-Einträge bei Tevlo News"},
        {0, 0, 0, "Aktiv: keine neuen Einträge"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_unread_status_text(c.articles, c.comments, c.services), c.expected);
    }
}

TEST(TimelineTexts, CountTitles) {
    struct Case {
        std::optional<DisplayCounts> counts;
        bool archive_shown;
        std::string list_title;
        std::string list_meta;
    };
    const std::string sort = "Sortierung: aktuelle zuerst, Archiv hinten";
    // No counts and counts of zero are different cases: nullopt gives a neutral title, while {0,
    // 0} says that nothing is loaded. Otherwise the first number is what is shown and the second
    // what is stored; when they are equal, the title says that all are displayed.
    const std::vector<Case> cases = {
        {std::nullopt, true, "Aktuelle und archivierte Einträge", sort + " | 5 Ressorts aktiv"},
        {std::nullopt, false, "Aktuelle und archivierte Einträge",
         sort + " | Archiv ausgeblendet | 5 Ressorts aktiv"},
        {DisplayCounts{0, 0}, true, "Keine Einträge geladen", sort + " | 5 Ressorts aktiv"},
        {DisplayCounts{12, 12}, false, "Alle gespeicherten Einträge werden angezeigt",
         "12 Einträge verfügbar | " + sort + " | Archiv ausgeblendet | 5 Ressorts aktiv"},
        {DisplayCounts{30, 45}, true, "30 Einträge angezeigt - neue zuerst",
         "45 Einträge gespeichert | " + sort + " | 5 Ressorts aktiv"},
    };
    for (const Case& c : cases) {
        const HeadlinesTitles titles = _update_headlines_count_titles(ALL_TOPICS, c.archive_shown, c.counts);
        // Neither the counts nor the archive switch enter the window title. The version is written
        // out here, so the expectation holds for this one version.
        EXPECT_EQ(titles.window_title, "Tevlo News Watcher (Version 2026.06.05.2) - Alles Neue");
        EXPECT_EQ(titles.list_title, c.list_title);
        EXPECT_EQ(titles.list_meta, c.list_meta);
    }
}

TEST(TimelineTexts, HeadlinesViewLimitsHitsAndNamesSearchMode) {
    EntryLists lists;
    for (int i = 0; i < 8; ++i) {
        lists.articles.push_back(article("Artikel " + std::to_string(i), ""));
    }
    lists.service_entries = {service("meetings", "Rat"), service("meetings", "Ausschuss", "", false, true)};

    const HeadlinesView all = headlines_view(lists, ALL_TOPICS, true, "", 6);
    EXPECT_EQ(all.shown.size(), 6U);
    // Eight articles and two meetings make ten hits, counted before the limit of 6 is applied.
    EXPECT_EQ(all.hit_count, 10);
    EXPECT_EQ(all.titles.list_title, "6 Einträge angezeigt - neue zuerst");

    // The query is trimmed, and "Rat" matches through its label "Sitzung". The archived entry
    // leaves the total, hence 9 instead of 10, and in search mode the line carries no note about
    // the hidden archive.
    const HeadlinesView search = headlines_view(lists, ALL_TOPICS, false, "  Sitzung ", 6);
    EXPECT_EQ(titles_of(search.shown), (std::vector<std::string>{"Rat"}));
    EXPECT_EQ(search.titles.list_title, "Suchtreffer in Alles Neue");
    EXPECT_EQ(search.titles.list_meta,
              "1 Treffer von 9 Einträgen | Sortierung: aktuelle zuerst, Archiv hinten | 5 Ressorts aktiv");
}

TEST(TimelineLinks, ServiceTargetAddressAndHoverTexts) {
    // Blanks and the line break in the title collapse for the search text, which is then
    // percent-encoded as UTF-8 bytes: "/" becomes %2F, "ö" becomes %C3%B6 and a blank %20.
    ServiceEntry entry = service("jobs", "  Koch/Köchin\n gesucht  ", "2026-06-05T14:30");
    EXPECT_EQ(_service_entry_search_text(entry), "Koch/Köchin gesucht");
    EXPECT_EQ(_service_entry_target_url(entry),
              "https://tevlo.example/service/#:~:text=Koch%2FK%C3%B6chin%20gesucht");

    // The search text is cut at 120 characters, 100 + 1 + 19, in the middle of a word, unlike the
    // preview text.
    ServiceEntry long_title = service("jobs", std::string(100, 'a') + " " + std::string(30, 'b'));
    EXPECT_EQ(_service_entry_search_text(long_title), std::string(100, 'a') + " " + std::string(19, 'b'));
    // A blank title leaves nothing to search for, so the address gets no fragment.
    EXPECT_EQ(_service_entry_target_url(service("jobs", " ")), "https://tevlo.example/service/");

    EXPECT_EQ(_timeline_link_label(&entry), "Zur Webseite");
    EXPECT_EQ(_timeline_entry_url(&entry), _service_entry_target_url(entry));
    EXPECT_TRUE(_timeline_link_hover_text(&entry).starts_with("Dieser Link führt zur Übersichtsseite."));
    EXPECT_TRUE(_timeline_link_hover_text(&entry).ends_with("\n" + _service_entry_target_url(entry)));

    // Once archived, the entry has an empty address, and the hover text describes the stored copy
    // instead. The title appears there as stored, with its line break and blanks.
    entry.archived = true;
    entry.archived_iso = "2026-06-07T09:15";
    EXPECT_EQ(_timeline_link_label(&entry), "Archivhinweis");
    EXPECT_EQ(_timeline_entry_url(&entry), "");
    EXPECT_EQ(_timeline_link_hover_text(&entry),
              "Diese Meldung ist nicht mehr auf der Webseite vorhanden.\n"
              "Die App zeigt hier die lokal archivierte Fassung.\n"
              "Bereich: Job\n"
              "Titel:   Koch/Köchin\n gesucht  \n"
              "Datum: 05.06.2026 14:30 Uhr\n"
              "Archiviert: 07.06.2026 09:15 Uhr\n"
              "Ehemalige Uebersichtsseite: https://tevlo.example/service/");

    RecentComment remark = comment("Eva", "");
    EXPECT_EQ(_timeline_link_hover_text(&remark), "https://tevlo.example/stadtfest/#comment-1");
    EXPECT_EQ(_timeline_entry_url(EntrySource{}), "");
    EXPECT_EQ(_timeline_link_hover_text(EntrySource{}), "");
}

TEST(TimelineTopics, ToggleAndActivateAll) {
    LogTail log;
    TopicSet topics = ALL_TOPICS;
    // The return value tells whether the set changed: an unknown name and an already complete set
    // both give false.
    EXPECT_FALSE(_toggle_timeline_topic(topics, "sport"));
    EXPECT_FALSE(activate_all_timeline_topics(topics));
    EXPECT_TRUE(_toggle_timeline_topic(topics, "jobs"));
    EXPECT_FALSE(_timeline_topic_active(topics, core::Topic::jobs));
    EXPECT_FALSE(_all_timeline_topics_active(topics));
    EXPECT_TRUE(log.logged("INFO", "Ressort-Anzeige geaendert | ressort=jobs | aktiv=False"));
    EXPECT_TRUE(activate_all_timeline_topics(topics));
    EXPECT_EQ(topics, ALL_TOPICS);
    EXPECT_TRUE(log.logged("INFO", "Alle Ressorts wieder aktiviert"));
}

TEST(TimelineMarkAll, ChangesEveryListOnlyWhenNeeded) {
    EntryLists lists;
    lists.articles = {article("a", "", true), article("b", "", true, true)};
    lists.comments = {comment("x", "", true)};
    // The timeline hides this entry, yet marking all still reaches it, as the call takes the lists
    // without a topic filter.
    lists.service_entries = {service("meetings", "Sitzungsraum gesperrt", "", true)};

    {
        // Each block has its own log, because the third expects lines to be absent that the second
        // has written.
        LogTail log;
        const MarkAllResult result = mark_all_articles_read(lists);
        EXPECT_FALSE(result.changed);
        EXPECT_EQ(log.text(), "");
    }
    {
        LogTail log;
        const MarkAllResult result = mark_all_articles_unread(lists, false);
        EXPECT_TRUE(result.changed);
        EXPECT_FALSE(result.reactivate_reminders);
        EXPECT_FALSE(lists.articles[1].read);
        EXPECT_FALSE(lists.service_entries[0].read);
        EXPECT_TRUE(log.logged("INFO", "Lesezustand aller Kommentare geaendert | gelesen=False | anzahl=1"));
        EXPECT_TRUE(log.logged("INFO", "Lesezustand aller Service-Eintraege geaendert | gelesen=False | anzahl=1"));
        EXPECT_TRUE(log.logged(
            "INFO", "Lesezustand aller Eintraege geaendert | gelesen=False | artikel=2 | service=1 | kommentare=1"));
        EXPECT_EQ(log.text().find("erneut aktiviert"), std::string::npos);
    }
    {
        LogTail log;
        lists.comments.clear();
        // After the block above all records are unread. With this article read again and the
        // comments gone, the articles alone have something to change, so no line for comments or
        // services may appear.
        lists.articles[0].read = true;
        const MarkAllResult result = mark_all_articles_unread(lists, true);
        EXPECT_TRUE(result.changed);
        EXPECT_TRUE(result.reactivate_reminders);
        EXPECT_EQ(log.text().find("Kommentare geaendert"), std::string::npos);
        EXPECT_EQ(log.text().find("Service-Eintraege geaendert"), std::string::npos);
    }
}

TEST(TimelineOpen, EachRecordTypeOpensMarksAndLogs) {
    LogTail log;
    EntryLists lists;
    lists.articles = {article("Artikel", "")};
    lists.comments = {comment("Eva", "")};
    lists.comments[0].comment_url.clear();
    lists.service_entries = {service("jobs", "Koch gesucht"), service("homes", "Altbau", "", false, true)};
    FakeActions actions;

    EXPECT_TRUE(_open_timeline_entry(&lists.articles[0], actions));
    EXPECT_TRUE(lists.articles[0].read);
    EXPECT_TRUE(log.logged("INFO", "Artikel geöffnet | url=https://tevlo.example/artikel/"));

    EXPECT_TRUE(_open_timeline_entry(&lists.comments[0], actions));
    EXPECT_TRUE(log.logged("INFO", "Kommentar geoeffnet | url=https://tevlo.example/stadtfest/"));

    EXPECT_TRUE(_open_timeline_entry(&lists.service_entries[0], actions));
    EXPECT_TRUE(log.logged("INFO", "Service-Suchtext in Zwischenablage kopiert | kategorie=jobs"));
    // The log names the plain address, while the browser receives the one with the text fragment,
    // as the list of opened addresses below shows.
    EXPECT_TRUE(log.logged("INFO", "Service-Eintrag geoeffnet | kategorie=jobs | url=https://tevlo.example/service/"));

    // An archived entry is marked and logged, with no browser call and no copy, so it does not
    // turn up in opened or copied below.
    EXPECT_TRUE(_open_timeline_entry(&lists.service_entries[1], actions));
    EXPECT_TRUE(lists.service_entries[1].read);
    EXPECT_TRUE(log.logged("INFO", "Archivierter Service-Eintrag markiert | kategorie=homes | titel=Altbau"));

    EXPECT_EQ(actions.opened,
              (std::vector<std::string>{"https://tevlo.example/artikel/", "https://tevlo.example/stadtfest/",
                                        "https://tevlo.example/service/#:~:text=Koch%20gesucht"}));
    EXPECT_EQ(actions.copied, (std::vector<std::string>{"Koch gesucht"}));

    // Already read: the browser opens again, nothing else happens; an archived
    // service entry does not even open.
    EXPECT_FALSE(_open_timeline_entry(&lists.articles[0], actions));
    EXPECT_FALSE(_open_timeline_entry(&lists.service_entries[1], actions));
    EXPECT_FALSE(_open_timeline_entry(EntrySource{}, actions));
    // Three calls from before plus the repeated article. The result false means that no read state
    // changed, not that the browser stayed closed.
    EXPECT_EQ(actions.opened.size(), 4U);
}

TEST(TimelineOpen, ClipboardFailureStillOpensTheBrowser) {
    LogTail log;
    ServiceEntry entry = service("jobs", "Koch gesucht");
    FakeActions actions;
    actions.clipboard_fails = true;
    // The exception from the copy is caught inside the call, so a busy clipboard costs a warning
    // but neither the opening nor the result true.
    EXPECT_TRUE(_open_service_entry(entry, actions));
    EXPECT_EQ(actions.opened.size(), 1U);
    EXPECT_TRUE(log.logged(
        "WARNING",
        "Service-Suchtext konnte nicht in die Zwischenablage kopiert werden | fehler=Zwischenablage belegt"));
}

TEST(TimelineOpen, OnlyWebAddressesReachTheBrowser) {
    struct Case {
        std::string url;
        bool opened;
    };
    // http and https pass regardless of case; other schemes and an empty address do not.
    const std::vector<Case> cases = {
        {"https://tevlo.example/a/", true},
        {"HTTP://tevlo.example/a/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"tevlo://offnen", false},
        {"", false},
    };
    for (const Case& c : cases) {
        LogTail log;
        Article entry = article("Artikel", "");
        entry.url = c.url;
        FakeActions actions;
        // True even when nothing was opened: the result reports the change of the read state, not
        // the browser call.
        EXPECT_TRUE(_open_article(entry, actions)) << c.url;
        EXPECT_EQ(actions.opened.size(), c.opened ? 1U : 0U) << c.url;
        EXPECT_EQ(log.logged("WARNING", "Adresse nicht geoeffnet: kein Web-Link | url=" + c.url), !c.opened) << c.url;
    }

    ServiceEntry entry = service("jobs", "Koch");
    // Service entries go through the same address check, although their address is built with a
    // search text.
    entry.url = "javascript:void(0)";
    FakeActions actions;
    EXPECT_TRUE(_open_service_entry(entry, actions));
    EXPECT_TRUE(actions.opened.empty());
}

}  // namespace
}  // namespace tevlo::headlines
