/*
 * Turns service pages into entries and checks the steps along the way. A page is first reduced to
 * lines of text; job pages are then split at their date lines, while the announcement page is
 * searched for meeting headings with a date nearby. Afterwards, times already known from elsewhere
 * can refine the entries, which are matched by category and title. The publication text is part of
 * an entry's id, so a step that changes the text has to rebuild the id as well, and several checks
 * watch for that.
 */
#include "news/service_pages.h"

#include <gtest/gtest.h>

namespace tevlo::news {
namespace {

constexpr std::string_view JOBS = "https://news.tevlo.example/jobs-2/";
constexpr std::string_view ANNOUNCEMENTS = "https://news.tevlo.example/bekanntmachungen/";

// Puts each line into its own paragraph inside the article element. The navigation and the sidebar
// hold text that must not reach an entry. Lines go in without escaping, so markup in them would
// take effect.
std::string page_of_lines(const std::vector<std::string>& lines, std::string_view head = "") {
    std::string html = "<html><head>" + std::string(head) + "</head><body><nav>Start Jobs</nav><article>";
    for (const std::string& line : lines) html += "<p>" + line + "</p>\n";
    return html + "</article><aside>Suche nach:</aside></body></html>";
}

TEST(ServiceContentLines, RunningTextCutAtTheFirstStopLine) {
    const std::string html = R"(<html><body><header>Tevlo News</header>
      <div class="entry">12.05.2025<br>Koch (m/w/d)<script>var x = "12.05.2025";</script>
      <p>Hotel   am&nbsp;Strand
      Saison 2025</p><!-- 01.01.2025 --><p>Suche</p><p>Kellner</p></div></body></html>)";
    // A br element, a new paragraph and a line break within the text each start a new line, while
    // runs of blanks and the no-break space shrink to one space. The dates in the script and in
    // the HTML comment don't appear. "Suche" ends the content, so "Kellner" after it is lost too.
    EXPECT_EQ(_content_lines_from_html(html),
              (std::vector<std::string>{"12.05.2025", "Koch (m/w/d)", "Hotel am Strand", "Saison 2025"}));
}

TEST(ServiceContentLines, DateLines) {
    // Small typing slips are accepted: trailing plus signs, a doubled dot, or a missing dot before
    // the year. The year needs four digits, and any other words on the line make it ordinary text.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"12.05.2025", true}, {" 5.5.2025 ", true}, {"05.05.2025 +++", true}, {"05.05..2025", true},
        {"05.052025", true},  {"12.05.25", false},  {"am 12.05.2025", false}, {"12.05.2025 Koch", false},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(_looks_like_service_date(line), expected) << line;
    }
}

TEST(ServiceDatedEntries, BlocksBetweenDateLines) {
    const std::string html = page_of_lines({"Aktuelle Stellen", "12.05.2025", "Koch (m/w/d)", "Hotel am Strand",
                                            "Saison 2025", "Bewerbung an ...", "Ab sofort", "05.05.2025 +++",
                                            "Kellner", "04.05.2025", "+++", "+++ Zimmermädchen +++", "+++",
                                            "03.05.2025", "***"});
    const auto entries = _parse_dated_service_entries(html, "jobs", "Job", JOBS, std::nullopt);
    // Five date lines give four dated blocks with text worth a title at most; "***" alone yields
    // none, so three entries remain. "Aktuelle Stellen" stands before the first date and belongs
    // to no block.
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[0].title, "Koch (m/w/d)");
    // The summary takes at most three lines after the title, so "Ab sofort", the fifth line of the
    // block, is left out.
    EXPECT_EQ(entries[0].summary, "Hotel am Strand Saison 2025 Bewerbung an ...");
    EXPECT_EQ(entries[0].published_iso, "2025-05-12T00:00");
    EXPECT_EQ(entries[0].published_text, "12.05.2025");
    EXPECT_EQ(entries[0].url, JOBS);
    EXPECT_EQ(entries[0].category_label, "Job");
    EXPECT_EQ(entries[0].entry_id, build_service_entry_id("jobs", "Koch (m/w/d)", JOBS, "12.05.2025"));
    EXPECT_EQ(entries[1].title, "Kellner");
    EXPECT_EQ(entries[1].published_text, "05.05.2025");
    EXPECT_EQ(entries[1].summary, "");
    // The first line of this block is just "+++", so the title comes from the next one, without
    // its plus signs.
    EXPECT_EQ(entries[2].title, "Zimmermädchen");
    EXPECT_EQ(entries[2].summary, "+++ Zimmermädchen +++ +++") << "the summary takes lines by position";

    EXPECT_EQ(_parse_dated_service_entries(html, "jobs", "Job", JOBS, 1).size(), 1U);
}

TEST(ServiceDatedEntries, ThePagesLastChangeTimesTheFirstEntryOfThatDay) {
    const std::string html =
        page_of_lines({"11.05.2025", "Bäcker", "12.05.2025", "Koch (m/w/d)", "12.05.2025", "Kellner"},
                      R"(<meta property="article:modified_time" content="2025-05-12T12:03:00+00:00">)");
    const auto entries = _parse_dated_service_entries(html, "jobs", "Job", JOBS, std::nullopt);
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[0].published_iso, "2025-05-11T00:00");
    // The page changed at 12:03 UTC, which is 14:03 in German summer time. That is the day of the
    // second and third entries, and the second gets the time because it comes first; the entry of
    // the 11th is passed over.
    EXPECT_EQ(entries[1].published_iso, "2025-05-12T14:03");
    EXPECT_EQ(entries[1].published_text, "12.05.2025 14:03 Uhr");
    // The id is built from the text with the time of day, so it differs from the id the entry
    // would have with the bare date.
    EXPECT_EQ(entries[1].entry_id, build_service_entry_id("jobs", "Koch (m/w/d)", JOBS, "12.05.2025 14:03 Uhr"));
    EXPECT_EQ(entries[2].published_iso, "2025-05-12T00:00") << "only the first entry of the day";
}

TEST(ServiceAnnouncements, MeetingHeadingsWithDateAndTimeLines) {
    const std::string html = page_of_lines({
        "Sitzung des Bauausschusses am", "12.05.2025", "19:00 Uhr", "Sitzungsraum geändert", "Raum 2", "Hinweis",
        "Bekanntmachung über die Auslegung des Bebauungsplans", "+++", "Einladung an alle Bürger",
        "20.05.2025, 10.30 Uhr", "Ende",
        "Sitzung des Bauausschusses am", "12.05.2025",  // the same meeting again
        "Sitzung ohne Termin", "Text",
    });
    const auto entries = _parse_announcement_entries(html, ANNOUNCEMENTS, std::nullopt);
    ASSERT_EQ(entries.size(), 2U);

    // The "am" that led to the date on the next line is cut from the title. Date and time stand on
    // separate lines here and are joined into one event time.
    EXPECT_EQ(entries[0].title, "Sitzung des Bauausschusses");
    EXPECT_EQ(entries[0].event_iso, "2025-05-12T19:00");
    EXPECT_EQ(entries[0].event_text, "12.05.2025 19:00 Uhr");
    EXPECT_EQ(entries[0].summary, "Sitzung: 12.05.2025 19:00 Uhr");
    // The date in the text is when the meeting takes place, not when it was announced. The
    // publication fields stay empty until a known notice time fills them.
    EXPECT_EQ(entries[0].published_iso, "");
    EXPECT_EQ(entries[0].published_text, "");
    EXPECT_EQ(entries[0].category, "meetings");
    EXPECT_EQ(entries[0].category_label, "Sitzung");
    // With an empty publication text the id rests on category, title and address. The repeated
    // heading near the end has the same three and adds no entry.
    EXPECT_EQ(entries[0].entry_id, build_service_entry_id("meetings", "Sitzung des Bauausschusses", ANNOUNCEMENTS, ""));

    EXPECT_EQ(entries[1].title, "Bekanntmachung über die Auslegung des Bebauungsplans");
    EXPECT_EQ(entries[1].event_iso, "2025-05-20T10:30");
    // Here date and time share one line, with a dot in 10.30. "+++" is skipped, and the text line
    // between heading and date is kept in the summary, behind the date line.
    EXPECT_EQ(entries[1].summary, "Sitzung: 20.05.2025 10:30 Uhr 20.05.2025, 10.30 Uhr Einladung an alle Bürger");
}

TEST(ServiceKnownTimes, MeetingsTakeOnlyTheirNoticeTime) {
    std::vector<ServiceEntry> entries(3);
    entries[0].category = "jobs";
    entries[0].title = "Koch (m/w/d)";
    entries[0].url = std::string(JOBS);
    entries[0].published_iso = "2025-05-12T00:00";
    entries[0].published_text = "12.05.2025";
    entries[1].category = "meetings";
    entries[1].title = "Sitzung des Bauausschusses";
    entries[2] = entries[1];
    entries[2].title = "Sitzung des Finanzausschusses";
    // The keys are folded, so "koch (m/w/d)" finds the entry titled "Koch (m/w/d)". Of the two
    // meeting times, one is a bare date and the other starts with "angekündigt:"; only the second
    // is taken over.
    const KnownTimes known = {
        {_known_service_key("jobs", "koch (m/w/d)"), {"2025-05-12T14:03", "12.05.2025 14:03 Uhr"}},
        {_known_service_key("meetings", "Sitzung des Bauausschusses"), {"2025-05-02T00:00", "02.05.2025"}},
        {_known_service_key("meetings", "Sitzung des Finanzausschusses"),
         {"2025-05-02T08:00", "angekündigt: 02.05.2025 08:00 Uhr"}},
    };
    _apply_known_service_times(entries, known);
    EXPECT_EQ(entries[0].published_iso, "2025-05-12T14:03");
    EXPECT_EQ(entries[0].entry_id, build_service_entry_id("jobs", "Koch (m/w/d)", JOBS, "12.05.2025 14:03 Uhr"));
    EXPECT_EQ(entries[1].published_iso, "");
    EXPECT_EQ(entries[2].published_text, "angekündigt: 02.05.2025 08:00 Uhr");
}

TEST(ServiceKnownTimes, AnAdTakesOnlyAKnownTimeOfItsOwnDay) {
    const text::DateTimePair known = {"2025-05-12T14:03", "12.05.2025 14:03 Uhr"};
    const text::DateTimePair notice = {"2025-05-02T08:00", "angekündigt: 02.05.2025 08:00 Uhr"};
    struct Case {
        const char* name;
        std::string category;
        text::DateTimePair own;
        text::DateTimePair known;
        text::DateTimePair expected;
    };
    // A known time may add the time of day to an ad of the same date, or fill in a missing date.
    // It replaces neither another day nor a time the ad already has. Meetings are exempt from the
    // day check, because a notice appears on a different day than the meeting.
    const std::vector<Case> cases = {
        {"on its day the time of day is added", "jobs", {"2025-05-12T00:00", "12.05.2025"}, known, known},
        {"another day's time belongs to another ad", "jobs", {"2025-05-13T00:00", "13.05.2025"}, known,
         {"2025-05-13T00:00", "13.05.2025"}},
        {"homes alike", "homes", {"2025-05-11T00:00", "11.05.2025"}, known, {"2025-05-11T00:00", "11.05.2025"}},
        {"an ad without a date takes it", "homes", {"", ""}, known, known},
        {"an own time of day is kept", "jobs", {"2025-05-12T09:00", "12.05.2025 09:00 Uhr"}, known,
         {"2025-05-12T09:00", "12.05.2025 09:00 Uhr"}},
        {"a meeting takes its notice whatever the day", "meetings", {"2025-05-20T00:00", "20.05.2025"}, notice,
         notice},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<ServiceEntry> entries(1);
        ServiceEntry& entry = entries[0];
        entry.category = test.category;
        entry.title = "Kellner (m/w/d)";
        entry.url = std::string(JOBS);
        entry.published_iso = test.own.iso;
        entry.published_text = test.own.text;
        entry.entry_id = build_service_entry_id(entry.category, entry.title, entry.url, entry.published_text);
        _apply_known_service_times(entries, {{_known_service_key(test.category, "Kellner (m/w/d)"), test.known}});
        EXPECT_EQ((text::DateTimePair{entry.published_iso, entry.published_text}), test.expected);
        // Checked for the unchanged cases too: whether or not the time was taken over, the id must
        // fit the text the entry ends up with.
        EXPECT_EQ(entry.entry_id, build_service_entry_id(test.category, "Kellner (m/w/d)", JOBS, test.expected.text));
    }
}

}  // namespace
}  // namespace tevlo::news
