/*
 * Builds the tray menu from plain settings and checks its labels, check marks, enabled flags and
 * commands. A helper flattens the item tree into indented text lines, so the whole menu can be
 * compared as one list. The other tests reach items by position, where separators and headings
 * count too, so inserting an item shifts those indexes.
 */
#include "notify/tray_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevlo::notify {
namespace {

using Kind = TrayMenuItem::Kind;

// One line per item: indentation for sub-menus, "[x]"/"[ ]" for check items,
// "(aus)" for disabled ones, "---" for separators.
void outline(const std::vector<TrayMenuItem>& items, const std::string& indent, std::vector<std::string>& lines) {
    // Walks depth first, so the children of an item follow it directly, two spaces deeper. An item
    // without children adds only its own line.
    for (const TrayMenuItem& item : items) {
        // Handled before anything else because a separator is shown by its dashes alone, without
        // label, check mark or children.
        if (item.kind == Kind::separator) {
            lines.push_back(indent + "---");
            continue;
        }
        std::string line = indent;
        if (item.checkable) line += item.checked ? "[x] " : "[ ] ";
        line += item.label;
        if (!item.enabled) line += " (aus)";
        lines.push_back(line);
        outline(item.children, indent + "  ", lines);
    }
}

// Entry point for the tests: starts the recursive overload above at the left margin and returns
// the collected lines.
std::vector<std::string> outline(const std::vector<TrayMenuItem>& items) {
    std::vector<std::string> lines;
    outline(items, "", lines);
    return lines;
}

TEST(TrayMenu, WholeMenuFollowsTheSettings) {
    // 20 and 15 are both offered values, so one item in each choice list is checked. The stored
    // count of 25 differs from the chosen 20 to show that the suffix reports the real count and
    // not the limit. With nothing archived, both archive items are disabled.
    const TrayMenuInputs inputs{.is_active = false,
                                .autostart_enabled = true,
                                .sound_enabled = false,
                                .requests_per_day = 15,
                                .timeline_entry_count = 20,
                                .monitored_count = 25,
                                .archived_count = 0};
    const std::vector<std::string> expected = {
        "Alles Neue anzeigen",
        "Jetzt abfragen",
        "Anzahl Einträge",
        "  [ ] 6 Einträge",
        "  [ ] 10 Einträge",
        "  [x] 20 Einträge (aktuell 25 gespeichert)",
        "  [ ] 30 Einträge",
        "  [ ] 50 Einträge",
        "  [ ] 100 Einträge",
        "Archiv",
        "  Archiv exportieren (aus)",
        "  Archiv leeren (aus)",
        "Zur Webseite",
        "Protokoll anzeigen",
        "Fehler melden",
        "Update-Center",
        "Diagnose / Reparatur",
        "Sicherheit / Prüfsummen",
        "Ersteinrichtung",
        "---",
        "Hilfe zur Bedienung",
        "FAQ",
        "Release-Hinweise",
        "Info",
        "---",
        "[ ] Aktiv / Inaktiv",
        "[x] Autostart",
        "[ ] Sound bei neuen Einträgen",
        "Abfragen pro Tag",
        "  [ ] 5 Abfragen pro Tag",
        "  [ ] 10 Abfragen pro Tag",
        "  [x] 15 Abfragen pro Tag",
        "  [ ] 20 Abfragen pro Tag",
        "  [ ] 25 Abfragen pro Tag",
        "  [ ] 30 Abfragen pro Tag",
        "  [ ] 35 Abfragen pro Tag",
        "  [ ] 40 Abfragen pro Tag",
        "  [ ] 45 Abfragen pro Tag",
        "  [ ] 50 Abfragen pro Tag",
        "  [ ] 55 Abfragen pro Tag",
        "  [ ] 60 Abfragen pro Tag",
        "  [ ] 65 Abfragen pro Tag",
        "  [ ] 70 Abfragen pro Tag",
        "  [ ] 75 Abfragen pro Tag",
        "  [ ] 80 Abfragen pro Tag",
        "  [ ] 85 Abfragen pro Tag",
        "  [ ] 90 Abfragen pro Tag",
        "---",
        "Beenden",
    };
    EXPECT_EQ(outline(build_tray_menu(inputs)), expected);
}

// Index 2 is the entry-count sub-menu and index 3 the archive sub-menu. Within the counts 6, 10,
// 20, 30, 50, 100, child 3 is the chosen 30 and child 4 is 50.
TEST(TrayMenu, CountSuffixAndArchiveItemsDependOnTheEntries) {
    // Settings not named here keep the defaults of TrayMenuInputs; the tested labels depend only
    // on these three.
    const auto menu = [](int monitored, int archived) {
        return build_tray_menu({.timeline_entry_count = 30, .monitored_count = monitored, .archived_count = archived});
    };
    const std::vector<TrayMenuItem> empty = menu(0, 0);
    EXPECT_EQ(empty[2].children[3].label, "30 Einträge") << "no suffix while the timeline is empty";
    EXPECT_TRUE(empty[2].children[3].checked);
    EXPECT_FALSE(empty[3].children[0].enabled);

    const std::vector<TrayMenuItem> filled = menu(7, 1);
    EXPECT_EQ(filled[2].children[3].label, "30 Einträge (aktuell 7 gespeichert)");
    EXPECT_EQ(filled[2].children[4].label, "50 Einträge") << "only the checked item carries the suffix";
    EXPECT_TRUE(filled[3].children[0].enabled);
    EXPECT_TRUE(filled[3].children[1].enabled);
}

// Items with a number carry it beside their command, so one command serves a whole choice list;
// the others carry 0. Index 20 is the requests-per-day sub-menu: eleven items, a separator, four
// items, a separator and three check items come before it.
TEST(TrayMenu, ItemsCarryTheirCommandsAndValues) {
    const std::vector<TrayMenuItem> menu = build_tray_menu({});
    EXPECT_EQ(menu.front().choice, (MenuChoice{MenuCommand::show_headlines, 0})) << "the default item";
    EXPECT_EQ(menu[2].children[5].choice, (MenuChoice{MenuCommand::timeline_entry_count, 100}));
    EXPECT_EQ(menu[20].children[0].choice, (MenuChoice{MenuCommand::requests_per_day, 5}));
    EXPECT_EQ(menu.back().choice, (MenuChoice{MenuCommand::quit, 0}));
}

}  // namespace
}  // namespace tevlo::notify
