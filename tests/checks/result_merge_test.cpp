/*
 * Pins down how merge_fetch_result joins a fresh fetch with the stored lists, and how meeting
 * notice times are set. The merge tests pass in stored and found entries with a fixed time, turn
 * the merged list into short text lines and compare these and the new-entry counts with the
 * expected ones. Found entries come first, in the order found; stored ones that were not found
 * follow in their stored order. Articles match by URL, comments by id, service entries by id or by
 * category, title and URL.
 */
#include "checks/result_merge.h"
#include "text/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tevlo::checks {
namespace {

using namespace std::chrono;
using news::Article;
using news::EntryLists;
using news::NewsFetchResult;
using news::RecentComment;
using news::ServiceEntry;

constexpr bool READ = true;
constexpr bool UNREAD = false;

local_seconds on(unsigned june_day, int hour, int minute, int second = 0) {
    return local_days{year{2026} / June / day{june_day}} + hours{hour} + minutes{minute} + seconds{second};
}

const local_seconds NOW = on(1, 10, 15, 30);
// The same moment as NOW, so the two must be changed together. An archive time keeps its seconds,
// whereas notice times further down end at the minute.
constexpr const char* ARCHIVED_NOW = "2026-06-01T10:15:30";
constexpr const char* EARLIER = "2026-05-20T08:00:00";
const std::set<std::string> ALL_TOPICS = {"news", "comments", "jobs", "homes", "meetings"};

// The topics of a case, written by their stored names.
core::TopicSet topics_of(const std::set<std::string>& names) {
    // Each name must be one that topic_named knows, because its result is dereferenced at once.
    core::TopicSet topics;
    for (const std::string& name : names) topics.insert(*core::topic_named(name));
    return topics;
}

// Puts the read flag and the archive state into words. An entry that is current but still carries
// an archive time gets a wording of its own, so a merge that brings an entry back without clearing
// archived_iso fails the comparison instead of passing as plain "read" or "unread".
template <class Entry>
std::string state_of(const Entry& entry) {
    std::string state = entry.read ? "read" : "unread";
    if (entry.archived) {
        state += " archived " + entry.archived_iso;
    } else if (!entry.archived_iso.empty()) {
        state += " current but dated " + entry.archived_iso;
    }
    return state;
}

// One line per article in list order, so comparing two summaries also checks the order. For an
// article "a" the line reads "a unread" or "a read archived 2026-05-20T08:00:00". The title is
// left out and has no influence on the result.
std::vector<std::string> summary(const std::vector<Article>& articles) {
    std::vector<std::string> lines;
    for (const Article& article : articles) {
        lines.push_back(article.url + " " + state_of(article));
    }
    return lines;
}

// The time is added after " @" only when there is one, which makes a time taken over from the
// stored comment visible in the expected line.
std::vector<std::string> summary(const std::vector<RecentComment>& comments) {
    std::vector<std::string> lines;
    for (const RecentComment& comment : comments) {
        lines.push_back(comment.comment_id + " " + state_of(comment) +
                        (comment.published_iso.empty() ? "" : " @" + comment.published_iso));
    }
    return lines;
}

// Shows category, title, state and, in brackets, the published text. Id, URL and published_iso do
// not appear, so tests that depend on published_iso compare it separately.
std::vector<std::string> summary(const std::vector<ServiceEntry>& entries) {
    std::vector<std::string> lines;
    for (const ServiceEntry& entry : entries) {
        lines.push_back(entry.category + ":" + entry.title + " " + state_of(entry) +
                        (entry.published_text.empty() ? "" : " [" + entry.published_text + "]"));
    }
    return lines;
}

// Works on its own copy, so the entry passed in stays current and can be used again in the same
// case.
template <class Entry>
Entry archived(Entry entry, std::string iso) {
    entry.archived = true;
    entry.archived_iso = std::move(iso);
    return entry;
}

// The title is derived from the URL, so two articles made with the same URL differ in nothing but
// their flags.
Article article(const std::string& url, bool read) {
    Article entry;
    entry.title = "Titel " + url;
    entry.url = url;
    entry.read = read;
    return entry;
}

// The author is the same for all comments, which leaves the id as the only thing that tells two of
// them apart.
RecentComment comment(const std::string& id, bool read, const std::string& published_iso = {}) {
    RecentComment entry;
    entry.author = "Leser";
    entry.comment_id = id;
    entry.read = read;
    entry.published_iso = published_iso;
    return entry;
}

// The URL depends on the category alone. Two entries of one category therefore share it, and
// without a common id only the title decides whether their keys agree. A test that needs another
// URL has to set it afterwards.
ServiceEntry service(const std::string& category, const std::string& title, bool read, const std::string& id = {},
                     const std::string& published_text = {}) {
    ServiceEntry entry;
    entry.category = category;
    entry.title = title;
    entry.url = "https://news.tevlo.example/" + category + "/";
    entry.entry_id = id;
    entry.read = read;
    entry.published_text = published_text;
    return entry;
}

// Title and id are fixed, so two meetings from this helper count as the same entry unless the
// caller changes both. It is marked read, which makes an "unread" in a result the work of the
// merge.
ServiceEntry meeting(const std::string& event_iso, const std::string& published_iso = {},
                     const std::string& published_text = {}) {
    ServiceEntry entry = service("meetings", "Gemeinderatssitzung", READ, "m1", published_text);
    entry.published_iso = published_iso;
    entry.event_iso = event_iso;
    return entry;
}

// The service entries found on the pages `checked`, merged into `previous`.
MergedEntries merge_services(const std::vector<ServiceEntry>& previous, const std::vector<ServiceEntry>& found,
                             const std::set<std::string>& checked, const std::set<std::string>& topics) {
    // The set of checked categories is passed separately from the found entries, because a page
    // that loaded but was empty and a page that failed to load both yield no entries, yet only the
    // first may archive what is stored.
    EntryLists lists;
    lists.service_entries = previous;
    NewsFetchResult result;
    result.service_entries = found;
    result.service_categories_checked = checked;
    return merge_fetch_result(lists, result, topics_of(topics), NOW);
}

// A found article takes its read flag from the stored one with the same URL; the flag it was
// fetched with is ignored. With nothing stored yet everything becomes read, so a first run does
// not report the whole page as new. Later an unknown URL is unread, and it is counted only if its
// topic is selected.
TEST(MergeArticles, ReadStateNewCountAndArchiveFollowTheUrl) {
    struct Case {
        const char* name;
        std::vector<Article> previous;
        std::vector<Article> found;
        std::set<std::string> topics;
        std::vector<std::string> expected;
        int new_count;
    };
    // Several cases give found and stored articles opposite flags, so the result shows which side
    // won. In the last case the stored list holds "a" twice: the later, unread one lends its flag,
    // and the other is not archived, since its URL was found.
    const std::vector<Case> cases = {
        {"first fill stores everything read", {}, {article("a", UNREAD), article("b", UNREAD)}, ALL_TOPICS,
         {"a read", "b read"}, 0},
        {"a new article is unread and counted", {article("a", READ)}, {article("b", READ), article("a", READ)},
         ALL_TOPICS, {"b unread", "a read"}, 1},
        {"a hidden topic is not counted", {article("a", READ)}, {article("a", READ), article("b", READ)},
         {"comments"}, {"a read", "b unread"}, 0},
        {"the earlier read flag wins", {article("a", UNREAD), article("b", READ)},
         {article("a", READ), article("b", UNREAD)}, ALL_TOPICS, {"a unread", "b read"}, 0},
        {"an archived article comes back current",
         {archived(article("a", UNREAD), EARLIER), article("b", READ)},
         {archived(article("a", READ), EARLIER), article("b", READ)}, ALL_TOPICS, {"a unread", "b read"}, 0},
        {"vanished ones follow archived, in their order, old times kept",
         {article("a", UNREAD), archived(article("b", READ), EARLIER), article("c", READ)}, {article("c", READ)},
         ALL_TOPICS,
         {"c read", std::string("a unread archived ") + ARCHIVED_NOW, std::string("b read archived ") + EARLIER},
         0},
        {"an empty result archives everything", {article("a", READ)}, {}, ALL_TOPICS,
         {std::string("a read archived ") + ARCHIVED_NOW}, 0},
        {"of two previous with one url the later is found", {article("a", READ), article("a", UNREAD)},
         {article("a", READ)}, ALL_TOPICS, {"a unread"}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EntryLists previous;
        previous.articles = test.previous;
        NewsFetchResult result;
        result.articles = test.found;
        const MergedEntries merged = merge_fetch_result(previous, result, topics_of(test.topics), NOW);
        EXPECT_EQ(summary(merged.lists.articles), test.expected);
        // The counts are compared as a whole. Those not named here keep their defaults, so an
        // article counted under another kind fails as well.
        EXPECT_EQ(merged.counts, (NewEntryCounts{.articles = test.new_count}));
    }
}

// Comments follow the rules for articles, but match by comment_id, and a stored time is lent to a
// comment found without one.
TEST(MergeComments, MatchByCommentIdAndLendTheTime) {
    struct Case {
        const char* name;
        std::vector<RecentComment> previous;
        std::vector<RecentComment> found;
        std::set<std::string> topics;
        std::vector<std::string> expected;
        int new_count;
    };
    // In the lending case c1 arrives without a time and gets 09:00 from the stored comment, while
    // c2 brings 09:45 and keeps it over the stored 09:30. An empty id matches nothing, not even
    // another empty id: the found comment is new and the stored one is archived. Those two
    // expected lines start with a space because the id before it is empty.
    const std::vector<Case> cases = {
        {"first fill stores everything read", {}, {comment("c1", UNREAD)}, ALL_TOPICS, {"c1 read"}, 0},
        {"a new comment is unread and counted", {comment("c1", READ)}, {comment("c2", READ), comment("c1", READ)},
         ALL_TOPICS, {"c2 unread", "c1 read"}, 1},
        {"a hidden topic is not counted", {comment("c1", READ)}, {comment("c2", READ)}, {"news"},
         {"c2 unread", std::string("c1 read archived ") + ARCHIVED_NOW}, 0},
        {"a missing time is lent, an own time kept",
         {comment("c1", UNREAD, "2026-05-31T09:00"), comment("c2", READ, "2026-05-31T09:30")},
         {comment("c1", READ), comment("c2", READ, "2026-05-31T09:45")}, ALL_TOPICS,
         {"c1 unread @2026-05-31T09:00", "c2 read @2026-05-31T09:45"}, 0},
        {"an archived comment comes back, vanished ones are archived",
         {archived(comment("c1", READ), EARLIER), comment("c2", UNREAD), archived(comment("c3", READ), EARLIER)},
         {comment("c1", UNREAD)}, ALL_TOPICS,
         {"c1 read", std::string("c2 unread archived ") + ARCHIVED_NOW, std::string("c3 read archived ") + EARLIER},
         0},
        {"an empty id is never found again", {comment("", READ)}, {comment("", READ)}, ALL_TOPICS,
         {" unread", std::string(" read archived ") + ARCHIVED_NOW}, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EntryLists previous;
        previous.comments = test.previous;
        NewsFetchResult result;
        result.comments = test.found;
        const MergedEntries merged = merge_fetch_result(previous, result, topics_of(test.topics), NOW);
        EXPECT_EQ(summary(merged.lists.comments), test.expected);
        EXPECT_EQ(merged.counts, (NewEntryCounts{.comments = test.new_count}));
    }
}

// A service entry is looked up by id and by a key of category, case-folded title and URL. Only
// entries whose category was checked may be archived; the others stay as they are. A spurious
// meeting is removed from both the stored and the found entries, whether or not its page was
// checked.
TEST(MergeServiceEntries, MatchByIdOrKeyAndArchiveOnlyCheckedPages) {
    const std::string gone = std::string(" archived ") + ARCHIVED_NOW;
    ServiceEntry other_url = service("jobs", "Koch", READ);
    // Same category and title as the stored "Koch", and neither has an id. Only the URL differs,
    // so the case also shows that two empty ids are no match.
    other_url.url = "https://news.tevlo.example/jobs/2/";
    struct Case {
        const char* name;
        std::vector<ServiceEntry> previous;
        std::vector<ServiceEntry> found;
        std::set<std::string> checked;
        std::set<std::string> topics;
        std::vector<std::string> expected;
        int new_count;
    };
    // An unselected topic keeps its entry unread but out of the count: with news and jobs
    // selected, "Maurer" counts and "Wohnung" does not, which gives 1. When only homes was
    // checked, "Koch" stays current and "Maurer" keeps its old archive time, while "Wohnung",
    // missing from the page that did load, is archived. In the last case "Koch" and "koch" fold to
    // one key and the later, unread one is used.
    const std::vector<Case> cases = {
        {"first fill stores everything read", {}, {service("jobs", "Koch", UNREAD, "j1")}, {"jobs"}, ALL_TOPICS,
         {"jobs:Koch read"}, 0},
        {"new entries count by their category's topic", {service("jobs", "Koch", READ, "j1")},
         {service("jobs", "Koch", READ, "j1"), service("jobs", "Maurer", READ, "j2"),
          service("homes", "Wohnung", READ, "h1")},
         {"jobs", "homes"}, {"news", "jobs"}, {"jobs:Koch read", "jobs:Maurer unread", "homes:Wohnung unread"}, 1},
        {"found by id although the title changed; empty times taken over",
         {service("jobs", "Koch", UNREAD, "j1", "01.05.2026")}, {service("jobs", "Koch (m/w/d)", READ, "j1")},
         {"jobs"}, ALL_TOPICS, {"jobs:Koch (m/w/d) unread [01.05.2026]"}, 0},
        {"found by category, folded title and url; an own text kept",
         {service("jobs", "Koch", UNREAD, "old", "01.05.2026")},
         {service("jobs", "KOCH", READ, "new", "02.05.2026")}, {"jobs"}, ALL_TOPICS,
         {"jobs:KOCH unread [02.05.2026]"}, 0},
        {"another url is another entry", {service("jobs", "Koch", READ)}, {other_url}, {"jobs"}, ALL_TOPICS,
         {"jobs:Koch unread", "jobs:Koch read" + gone}, 1},
        {"gone from a checked page: archived, an old archive time kept",
         {service("jobs", "Koch", READ, "j1"), archived(service("jobs", "Maurer", UNREAD, "j2"), EARLIER),
          service("homes", "Wohnung", READ, "h1")},
         {service("homes", "Wohnung", READ, "h1")}, {"jobs", "homes"}, ALL_TOPICS,
         {"homes:Wohnung read", "jobs:Koch read" + gone, std::string("jobs:Maurer unread archived ") + EARLIER}, 0},
        {"a page that failed to load keeps its entries as they were",
         {service("jobs", "Koch", UNREAD, "j1"), archived(service("jobs", "Maurer", READ, "j2"), EARLIER),
          service("homes", "Wohnung", READ, "h1")},
         {service("homes", "Haus", READ, "h2")}, {"homes"}, ALL_TOPICS,
         {"homes:Haus unread", "jobs:Koch unread", std::string("jobs:Maurer read archived ") + EARLIER,
          "homes:Wohnung read" + gone},
         1},
        {"a spurious meeting is dropped, checked or not",
         {service("meetings", "Sitzungsraum 2", READ, "s1"), service("jobs", "Koch", READ, "j1")},
         {service("jobs", "Koch", READ, "j1")}, {"jobs"}, ALL_TOPICS, {"jobs:Koch read"}, 0},
        {"a spurious meeting found is neither new nor kept", {service("jobs", "Koch", READ, "j1")},
         {service("meetings", "Bekanntmachung: neuer Sitzungsraum", READ, "s1"), service("jobs", "Koch", READ, "j1")},
         {"jobs", "meetings"}, ALL_TOPICS, {"jobs:Koch read"}, 0},
        {"of two previous with one key the later is found",
         {service("jobs", "Koch", READ), service("jobs", "koch", UNREAD)}, {service("jobs", "Koch", READ)},
         {"jobs"}, ALL_TOPICS, {"jobs:Koch unread"}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const MergedEntries merged = merge_services(test.previous, test.found, test.checked, test.topics);
        EXPECT_EQ(summary(merged.lists.service_entries), test.expected);
        EXPECT_EQ(merged.counts, (NewEntryCounts{.service_entries = test.new_count}));
    }
}

// An entry dated to `iso`, as the site's date line and the entry-times file give it.
ServiceEntry dated(ServiceEntry entry, std::string iso) {
    entry.published_iso = std::move(iso);
    return entry;
}

// For jobs and homes a match by key also needs the same day when both entries have a date, because
// ads with one title are often separate ads. Only the day counts, not the time: 2025-05-13T00:00
// and 2025-05-13T09:30 agree. If either side has no date, the key alone is enough, and meetings
// ignore the day altogether.
TEST(MergeServiceEntries, AnAdIsFoundByItsKeyOnlyOnItsOwnDay) {
    const std::string gone = std::string(" archived ") + ARCHIVED_NOW;
    // The two ads share title and URL but have opposite read flags, so the flag in a result tells
    // which of them was matched.
    const ServiceEntry kellner_12 = dated(service("jobs", "Kellner", READ, "k12", "12.05.2025"), "2025-05-12T00:00");
    const ServiceEntry kellner_13 =
        dated(service("jobs", "Kellner", UNREAD, "k13", "13.05.2025"), "2025-05-13T00:00");
    struct Case {
        const char* name;
        std::vector<ServiceEntry> previous;
        std::vector<ServiceEntry> found;
        std::vector<std::string> expected;
        int new_count;
    };
    // The second case depends on the day. Both ids are new, and by key alone both found ads would
    // match the later stored one, the 12th, and come out read; with the day compared, the ad of
    // the 13th stays unread. In the fifth case the found ad has no date and takes text and flag
    // from the stored one. For the meeting the day changes from the 20th to the 28th, yet it is
    // still the same entry and shows the newer text.
    const std::vector<Case> cases = {
        {"a same-titled ad of another day is new beside the known one", {kellner_12}, {kellner_13, kellner_12},
         {"jobs:Kellner unread [13.05.2025]", "jobs:Kellner read [12.05.2025]"}, 1},
        {"with new ids each finds its own day and keeps its flag", {kellner_13, kellner_12},
         {dated(service("jobs", "Kellner", READ, "x13", "13.05.2025 09:30 Uhr"), "2025-05-13T09:30"),
          dated(service("jobs", "Kellner", READ, "x12", "12.05.2025 14:03 Uhr"), "2025-05-12T14:03")},
         {"jobs:Kellner unread [13.05.2025 09:30 Uhr]", "jobs:Kellner read [12.05.2025 14:03 Uhr]"}, 0},
        {"a re-dated ad is new and its old form archived", {kellner_12},
         {dated(service("jobs", "Kellner", READ, "k14", "14.05.2025"), "2025-05-14T00:00")},
         {"jobs:Kellner unread [14.05.2025]", "jobs:Kellner read" + gone + " [12.05.2025]"}, 1},
        {"homes alike", {dated(service("homes", "Wohnung", READ, "h12", "12.05.2025"), "2025-05-12T00:00")},
         {dated(service("homes", "Wohnung", READ, "h13", "13.05.2025"), "2025-05-13T00:00")},
         {"homes:Wohnung unread [13.05.2025]", "homes:Wohnung read" + gone + " [12.05.2025]"}, 1},
        {"an ad found without a date takes over the known one", {kellner_13}, {service("jobs", "Kellner", READ, "n")},
         {"jobs:Kellner unread [13.05.2025]"}, 0},
        {"a known ad without a date is found on any day", {service("jobs", "Kellner", UNREAD, "old")},
         {kellner_12}, {"jobs:Kellner unread [12.05.2025]"}, 0},
        {"a meeting is found by its key whatever its notice time",
         {dated(service("meetings", "Gemeinderatssitzung", UNREAD, "m1", "angekündigt: 20.05.2026 09:00 Uhr"),
                "2026-05-20T09:00")},
         {dated(service("meetings", "Gemeinderatssitzung", READ, "m2", "angekündigt: 28.05.2026 09:00 Uhr"),
                "2026-05-28T09:00")},
         {"meetings:Gemeinderatssitzung unread [angekündigt: 28.05.2026 09:00 Uhr]"}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const MergedEntries merged =
            merge_services(test.previous, test.found, {"jobs", "homes", "meetings"}, ALL_TOPICS);
        EXPECT_EQ(summary(merged.lists.service_entries), test.expected);
        EXPECT_EQ(merged.counts, (NewEntryCounts{.service_entries = test.new_count}));
    }
}

// Merging the same content again must leave the lists equal in every compared field, not just in
// their summaries. The stored archived entries are missing from the fetch, and even so their
// archive times must not be renewed.
TEST(MergeFetchResult, AnUnchangedResultChangesNothing) {
    EntryLists previous;
    previous.articles = {article("a", UNREAD), article("b", READ), archived(article("c", READ), EARLIER)};
    previous.comments = {comment("c1", READ, "2026-05-31T09:00"), archived(comment("c2", UNREAD), EARLIER)};
    previous.service_entries = {service("jobs", "Koch", UNREAD, "j1", "01.05.2026"),
                                meeting("2026-06-20T18:00", "2026-05-28T09:00", "angekündigt: 28.05.2026 09:00 Uhr"),
                                archived(service("homes", "Wohnung", READ, "h1"), EARLIER)};
    NewsFetchResult result;
    // Index 0 and 1 are the current entries; index 2 is archived in both lists and is left out, as
    // it would be on the site. The articles are rebuilt as read, so the unread flag of "a" can
    // only come from the stored list.
    for (std::size_t index = 0; index < 2; ++index) {
        result.articles.push_back(article(previous.articles[index].url, READ));
        result.service_entries.push_back(previous.service_entries[index]);
    }
    result.comments = {comment("c1", UNREAD, "2026-05-31T09:00")};
    result.service_categories_checked = {"jobs", "homes", "meetings"};
    result.not_modified = true;

    // The time is a day later than NOW and differs from every time stored above, so an archive or
    // notice time written anew would show up.
    const MergedEntries merged = merge_fetch_result(previous, result, topics_of(ALL_TOPICS), on(2, 7, 0));

    EXPECT_EQ(merged.lists, previous);
    EXPECT_EQ(merged.counts, NewEntryCounts{});
}

// A notice already stored is recognised by its text, which starts with "angekündigt" or
// "angekuendigt" in either case; otherwise the fallback is used. Whichever is chosen then moves to
// three days before the meeting if it would be later than that.
TEST(MeetingNoticeTime, NoticeIsKeptButNeverLaterThanThreeDaysBefore) {
    struct Case {
        const char* name;
        ServiceEntry entry;
        std::string expected_iso;
        std::string expected_text;
    };
    const std::string fallback_iso = "2026-06-01T10:15";
    const std::string fallback_text = "angekündigt: 01.06.2026 10:15 Uhr";
    // For a meeting on 2 June at 18:00 the limit is 30 May 18:00, earlier than the fallback of 1
    // June 10:15, so the limit is taken. On 4 June at 10:15 the limit equals the fallback and
    // nothing moves; at 10:14 it is one minute earlier and wins. A stored notice of 28 May gives
    // way to 27 May 12:00 once the meeting moves to 30 May. If the meeting time cannot be read,
    // there is no limit.
    const std::vector<Case> cases = {
        {"far ahead: the first notice", meeting("2026-06-20T18:00"), fallback_iso, fallback_text},
        {"soon: three days before the meeting", meeting("2026-06-02T18:00"), "2026-05-30T18:00",
         "angekündigt: 30.05.2026 18:00 Uhr"},
        {"exactly three days ahead stays", meeting("2026-06-04T10:15"), fallback_iso, fallback_text},
        {"one minute less is moved", meeting("2026-06-04T10:14"), "2026-06-01T10:14",
         "angekündigt: 01.06.2026 10:14 Uhr"},
        {"a past meeting too", meeting("2026-05-01T12:00"), "2026-04-28T12:00", "angekündigt: 28.04.2026 12:00 Uhr"},
        {"an earlier notice is kept",
         meeting("2026-06-20T18:00", "2026-05-28T09:00", "Angekündigt: 28.05.2026 09:00 Uhr"), "2026-05-28T09:00",
         "Angekündigt: 28.05.2026 09:00 Uhr"},
        {"also in the spelling without umlaut",
         meeting("2026-06-20T18:00", "2026-05-28T09:00", "angekuendigt: 28.05.2026 09:00 Uhr"), "2026-05-28T09:00",
         "angekuendigt: 28.05.2026 09:00 Uhr"},
        {"an earlier notice is moved when the meeting moved closer",
         meeting("2026-05-30T12:00", "2026-05-28T09:00", "angekündigt: 28.05.2026 09:00 Uhr"), "2026-05-27T12:00",
         "angekündigt: 27.05.2026 12:00 Uhr"},
        {"the site's own date is no notice", meeting("2026-06-20T18:00", "2026-05-15T00:00", "15.05.2026"),
         fallback_iso, fallback_text},
        {"without a readable meeting time the notice stands", meeting("bald", "", ""), fallback_iso, fallback_text},
        {"an unreadable notice time stands for now",
         meeting("2026-06-20T18:00", "kaputt", "angekündigt: kaputt"), "2026-06-03T07:00",
         "angekündigt: 03.06.2026 07:00 Uhr"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ServiceEntry entry = test.entry;
        // The function changes the entry in place, hence the copy. The time passed here, 3 June
        // 07:00:45, differs from the fallback, so the result shows which of the two was used; its
        // seconds are dropped.
        _apply_meeting_notice_time(entry, fallback_iso, fallback_text, on(3, 7, 0, 45));
        EXPECT_EQ(entry.published_iso, test.expected_iso);
        EXPECT_EQ(entry.published_text, test.expected_text);
    }

    // With neither a stored notice nor a fallback the current minute is used. The limit for this
    // meeting is 17 June, too late to matter.
    ServiceEntry without_fallback = meeting("2026-06-20T18:00");
    _apply_meeting_notice_time(without_fallback, "", "", on(3, 7, 0, 45));
    EXPECT_EQ(without_fallback.published_iso, "2026-06-03T07:00");
    EXPECT_EQ(without_fallback.published_text, "angekündigt: 03.06.2026 07:00 Uhr");
}

// Runs two merges in a row, the second on the result of the first. The fetched meetings carry no
// notice in either round, so the one set in the first round has to come from the stored entry in
// the second.
TEST(MeetingNoticeTime, FirstNoticeSurvivesLaterChecks) {
    EntryLists previous;
    // With an empty list the merge would be a first fill: both meetings would be stored as read
    // and the count would be 0 instead of 2.
    previous.service_entries = {service("jobs", "Koch", READ, "j1")};
    NewsFetchResult first;
    first.service_entries = {meeting("2026-06-20T18:00"), meeting("2026-06-02T18:00")};
    // Both id and title need changing, otherwise the second meeting would match the first by one
    // or the other.
    first.service_entries[1].entry_id = "m2";
    first.service_entries[1].title = "Bauausschuss";
    first.service_categories_checked = {"jobs", "meetings"};
    // The copy is taken after the changes above and then loses its last entry, so the second fetch
    // differs only in that "Bauausschuss" is gone.
    NewsFetchResult second = first;
    second.service_entries.pop_back();

    // The merge time becomes the fallback notice to the minute, 10:15. "Bauausschuss" on 2 June is
    // less than three days away and gets 30 May 18:00 instead.
    const MergedEntries after_first = merge_fetch_result(previous, first, topics_of(ALL_TOPICS), on(1, 10, 15, 30));
    // Two meetings plus "Koch", which is archived because jobs was checked without finding it. The
    // assertion ends the test on a wrong size, since the lines below index into the list.
    ASSERT_EQ(after_first.lists.service_entries.size(), 3U);
    EXPECT_EQ(after_first.counts.service_entries, 2);
    EXPECT_EQ(after_first.lists.service_entries[0].published_text, "angekündigt: 01.06.2026 10:15 Uhr");
    EXPECT_EQ(after_first.lists.service_entries[1].published_iso, "2026-05-30T18:00");
    EXPECT_EQ(after_first.lists.service_entries[1].published_text, "angekündigt: 30.05.2026 18:00 Uhr");

    // A week later the first meeting still shows 1 June 10:15 and not 8 June 09:00; its limit of
    // 17 June would have allowed both. "Bauausschuss" is archived at the time of this merge and
    // keeps its notice, while "Koch" keeps the archive time of the first one. Nothing is new,
    // although the meetings are still unread.
    const MergedEntries after_second = merge_fetch_result(after_first.lists, second, topics_of(ALL_TOPICS), on(8, 9, 0));
    EXPECT_EQ(summary(after_second.lists.service_entries),
              (std::vector<std::string>{
                  "meetings:Gemeinderatssitzung unread [angekündigt: 01.06.2026 10:15 Uhr]",
                  "meetings:Bauausschuss unread archived 2026-06-08T09:00:00 [angekündigt: 30.05.2026 18:00 Uhr]",
                  std::string("jobs:Koch read archived ") + ARCHIVED_NOW,
              }));
    EXPECT_EQ(after_second.lists.service_entries[0].published_iso, "2026-06-01T10:15");
    EXPECT_EQ(after_second.counts, NewEntryCounts{});
}

// The minute form cuts the seconds off, and a stored time has to be readable again as the date and
// time of a notice text.
TEST(MeetingNoticeTime, TextAndIsoForms) {
    const local_seconds now = local_days{year{2026} / January / 2} + hours{3} + minutes{4} + seconds{5};
    EXPECT_EQ(text::format_iso_second(now), "2026-01-02T03:04:05");
    EXPECT_EQ(text::format_iso_minute(now), "2026-01-02T03:04");
    EXPECT_EQ(_announcement_text_for_iso("2026-06-01T10:15", now), "angekündigt: 01.06.2026 10:15 Uhr");
    // A date without a time counts as midnight. Empty text and a day that does not exist, such as
    // 30 February, give the current time instead of an error, so a notice text always has a valid
    // date.
    EXPECT_EQ(_announcement_text_for_iso("2026-06-01", now), "angekündigt: 01.06.2026 00:00 Uhr");
    EXPECT_EQ(_announcement_text_for_iso("", now), "angekündigt: 02.01.2026 03:04 Uhr");
    EXPECT_EQ(_announcement_text_for_iso("2026-02-30T10:00", now), "angekündigt: 02.01.2026 03:04 Uhr");
}

}  // namespace
}  // namespace tevlo::checks
