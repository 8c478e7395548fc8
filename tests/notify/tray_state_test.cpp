/*
 * Checks how the tray turns program state into what the user sees. Switch, fetch status, message
 * and unread counts are first reduced to one state with a text; the state and the blink phase then
 * give the colour. Hover text and last-check line are built separately from ready values. Most
 * tests run a table of cases and print the failing case with the mismatch.
 */
#include "notify/tray_state.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tevlo::notify {
namespace {

using core::FetchStatus;
using core::TrayState;

constexpr std::string_view SUMMARY = "2 neue Artikel, 1 neuer Kommentar bei Tevlo News";

// The state for new entries is written as "new", unlike its enumerator. The three fetch statuses
// share their spelling with the tray states of the same name.
TEST(TrayState, NamesInLogAndFiles) {
    EXPECT_EQ(core::to_string(TrayState::active), "active");
    EXPECT_EQ(core::to_string(TrayState::new_entries), "new");
    EXPECT_EQ(core::to_string(TrayState::inactive), "inactive");
    EXPECT_EQ(core::to_string(TrayState::offline), "offline");
    EXPECT_EQ(core::to_string(TrayState::warning), "warning");
    EXPECT_EQ(core::to_string(FetchStatus::active), "active");
    EXPECT_EQ(core::to_string(FetchStatus::offline), "offline");
    EXPECT_EQ(core::to_string(FetchStatus::warning), "warning");
}

// The order of precedence is switched off, offline, warning, unread, then active. With the switch
// off, a warning with message and unread entries still gives "Inaktiv"; switched on, the same
// inputs would show the message.
TEST(TrayState, ChoiceOfStateAndText) {
    struct Case {
        std::string_view name;
        TrayInputs inputs;
        TrayChoice expected;
    };
    const UnreadCounts none{};
    const UnreadCounts some{.articles = 2, .comments = 1, .service_entries = 0};
    // Inputs are given in the order switch, fetch status, message, unread counts, summary. The
    // higher-ranking cases also carry unread entries and a summary, so a wrong order of checks
    // would show up as a different text.
    const std::vector<Case> cases = {
        {"off hides a held error", {false, FetchStatus::warning, "Fehler", some, SUMMARY}, {TrayState::inactive, "Inaktiv"}},
        {"off while offline", {false, FetchStatus::offline, "", none, ""}, {TrayState::inactive, "Inaktiv"}},
        {"offline hides unread and message",
         {true, FetchStatus::offline, "Timeout beim Abruf", some, SUMMARY},
         {TrayState::offline, "Keine Internetverbindung"}},
        {"warning shows its message", {true, FetchStatus::warning, "Zeitplanfehler: kaputt", some, SUMMARY},
         {TrayState::warning, "Zeitplanfehler: kaputt"}},
        {"warning without message", {true, FetchStatus::warning, "", none, ""}, {TrayState::warning, "Warnung"}},
        {"unread articles and comments", {true, FetchStatus::active, "", some, SUMMARY}, {TrayState::new_entries, std::string(SUMMARY)}},
        {"unread service entry only",
         {true, FetchStatus::active, "", {.articles = 0, .comments = 0, .service_entries = 1},
          "1 neuer Service-Eintrag bei Tevlo News"},
         {TrayState::new_entries, "1 neuer Service-Eintrag bei Tevlo News"}},
        {"nothing unread", {true, FetchStatus::active, "", none, ""}, {TrayState::active, "Aktiv: keine neuen Einträge"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose_tray_state(c.inputs), c.expected) << c.name;
    }
}

// The phase matters for new entries: red when on, the blue of the active state when off. Inactive
// keeps its grey in both phases.
TEST(TrayState, ColourFollowsStateAndBlinkPhase) {
    struct Case {
        TrayState state;
        bool phase_on;
        std::string_view colour;
    };
    const std::vector<Case> cases = {
        {TrayState::active, true, "#006BFF"},      {TrayState::new_entries, true, "#FF1A1A"},
        {TrayState::new_entries, false, "#006BFF"}, {TrayState::inactive, true, "#9098A3"},
        {TrayState::inactive, false, "#9098A3"},    {TrayState::offline, true, "#111111"},
        {TrayState::warning, false, "#FFCA10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tray_color(c.state, c.phase_on), c.colour) << core::to_string(c.state) << " " << c.phase_on;
    }
}

TEST(TrayState, HoverText) {
    EXPECT_EQ(_build_hover_text("Aktiv: keine neuen Einträge", 10),
              "Tevlo News Watcher | Aktiv: keine neuen Einträge | 10 Abfragen/Tag");
    EXPECT_EQ(_build_hover_text("1 neuer Artikel bei Tevlo News", 90),
              "Tevlo News Watcher | 1 neuer Artikel bei Tevlo News | 90 Abfragen/Tag");
    // Far longer than a usual tooltip, to show that the text is passed on whole and not cut here.
    const std::string long_text(300, 'x');
    EXPECT_EQ(_build_hover_text(long_text, 5), "Tevlo News Watcher | " + long_text + " | 5 Abfragen/Tag");
}

// A readable time is turned into day.month.year with hours and minutes, and seconds are dropped:
// 14:03:09 becomes 14:03. Text that is no valid time, such as month 13, is shown as stored instead
// of being hidden.
TEST(TrayState, LastCheckLine) {
    struct Case {
        std::string_view stored;
        std::string_view line;
    };
    const std::vector<Case> cases = {
        {"", "Noch keine Prüfung erfolgt."},
        {"2026-06-05T14:03:09", "Letzte Prüfung: 05.06.2026 14:03"},
        {"2026-01-09T07:05", "Letzte Prüfung: 09.01.2026 07:05"},
        {"2026-13-45", "Letzte Prüfung: 2026-13-45"},
        {"gestern", "Letzte Prüfung: gestern"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_build_last_check_text(c.stored), c.line) << c.stored;
    }
}

}  // namespace
}  // namespace tevlo::notify
