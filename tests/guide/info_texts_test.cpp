/*
 * Pins the German wording of the help, the FAQ, the program info and the release notes, which the
 * code under test returns as whole strings. Two helpers split such a string into lines and cut out
 * the block beneath a heading, so a test can compare a single block. Where a text names something
 * the program defines elsewhere, such as the version, the storage limit, the archive file name or
 * the tray menu, the expectation is built from that definition. The tests share no changing state
 * and can run in any order.
 */
#include "guide/info_texts.h"

#include "core/app_metadata.h"
#include "notify/tray_menu.h"
#include "updates/version_catalog.h"
#include "support/temp_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tevlo::guide {
namespace {

using ::testing::ElementsAreArray;

const std::string PAGE = "https://maker.example/tevlo-software/TevloNewsTray/";

// Splits at line feeds, which are dropped. A final line feed adds no empty last line: "a\n\nb\n"
// gives "a", "" and "b", so an empty element stands for a real empty line in the text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The lines of the section that starts with `heading`, up to the next empty line.
std::vector<std::string> section(const std::string& text, const std::string& heading) {
    // The heading must match a whole line and is not part of the result. An unknown heading, or
    // one with an empty line right beneath it, gives an empty vector, so a loop over the result
    // alone would pass without checking anything.
    const std::vector<std::string> lines = lines_of(text);
    std::vector<std::string> found;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line == heading) {
            inside = true;
        } else if (inside && line.empty()) {
            break;
        } else if (inside) {
            found.push_back(line);
        }
    }
    return found;
}

// None of the inputs yields a usable version, and the text then falls back to a notice plus the
// website, without the program version that the full listing shows. The last case passes through
// load_versions_text, which has to return for a path that does not exist instead of throwing.
TEST(ReleaseNotes, WithoutVersionsOnlyTheNoticeAndTheWebsiteAreShown) {
    const testing::TempHome home;
    const struct {
        const char* name;
        std::string versions;
    } cases[] = {
        {"leer", ""},
        {"nur Kommentare", "# Version | Titel | Beschreibung\n\n# noch nichts\n"},
        {"ohne gültige Zeile", "kein Versionseintrag\n | Titel ohne Version\n"},
        {"fehlende Datei", updates::load_versions_text(home.path() / "fehlt" / "versions.txt")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(release_notes_text(each.versions, PAGE),
                  "Release-Hinweise\n\nZurzeit sind lokal keine Versionshinweise verfügbar.\nWebsite: " + PAGE);
    }
}

TEST(ReleaseNotes, TheEightNewestVersionsAreListedWithTheirDescriptions) {
    // Twelve versions out of order; the eighth newest has no description, so
    // the blank lines after it must be trimmed away.
    std::string versions = "# Versionen\n";
    // The order is shuffled so that a plain copy of the input cannot pass for sorting. Twelve days
    // against a limit of eight leave 12 down to 5; days 1 to 4 must disappear.
    for (const int day : {3, 12, 1, 7, 10, 5, 11, 2, 9, 4, 8, 6}) {
        const std::string number = (day < 10 ? "0" : "") + std::to_string(day);
        // Two blanks trail the description, and the expected text has none, so they must be
        // trimmed. Day 5 gets no second separator at all, which must be read as an entry without a
        // description.
        const std::string description = day == 5 ? "" : " | Neu am " + std::to_string(day) + ".  ";
        versions += "2026.05." + number + " | Stand " + std::to_string(day) + description + "\n";
    }

    // An entry with a description is followed by an empty line as a divider. Day 5 comes last with
    // its title alone, so the text must stop after a single line feed.
    EXPECT_EQ(release_notes_text(versions, PAGE),
              "Release-Hinweise\n\n"
              "Aktuelle Programmversion: " + std::string(core::APP_VERSION) + "\n"
              "Website: " + PAGE + "\n\n"
              "Letzte Versionsstände:\n\n"
              "2026.05.12 - Stand 12\nNeu am 12.\n\n"
              "2026.05.11 - Stand 11\nNeu am 11.\n\n"
              "2026.05.10 - Stand 10\nNeu am 10.\n\n"
              "2026.05.09 - Stand 9\nNeu am 9.\n\n"
              "2026.05.08 - Stand 8\nNeu am 8.\n\n"
              "2026.05.07 - Stand 7\nNeu am 7.\n\n"
              "2026.05.06 - Stand 6\nNeu am 6.\n\n"
              "2026.05.05 - Stand 5\n");
}

// Layout rules shared by the four texts: the heading, one empty line, then blocks with one empty
// line between them and one line feed at the end. The section helper depends on this, since it
// takes the next empty line as the end of a block.
TEST(InfoTexts, EveryTextIsSectionsApartByOneEmptyLineEndingInOneLineFeed) {
    const struct {
        const char* name;
        std::string text;
        const char* heading;
    } texts[] = {
        {"Hilfe", help_text(), "Hilfe zur Bedienung"},
        {"FAQ", faq_text(), "FAQ"},
        {"Info", info_text({"hilfe@tevlo.example", PAGE, "https://news.example/"}), "Programminfo"},
        {"Release-Hinweise", release_notes_text("2026.05.01 | Erste | Text\n", PAGE), "Release-Hinweise"},
    };
    for (const auto& each : texts) {
        SCOPED_TRACE(each.name);
        EXPECT_TRUE(each.text.starts_with(std::string(each.heading) + "\n\n"));
        EXPECT_TRUE(each.text.ends_with("\n"));
        EXPECT_FALSE(each.text.ends_with("\n\n"));
        EXPECT_EQ(each.text.find("\n\n\n"), std::string::npos);
        for (const std::string& line : lines_of(each.text)) {
            // The emptiness test comes first because back() on an empty string is undefined.
            EXPECT_FALSE(!line.empty() && line.back() == ' ') << "'" << line << "'";
        }
    }
}

// Ties the help to the menu that the program builds: a menu item that is added, renamed or moved
// without its bullet makes the two label lists differ.
TEST(HelpText, TheTrayBulletsFollowTheRealMenuInOrder) {
    std::vector<std::string> menu_labels;
    for (const notify::TrayMenuItem& item : notify::build_tray_menu({})) {
        if (item.kind != notify::TrayMenuItem::Kind::separator) {
            menu_labels.push_back(item.label);
        }
    }
    std::vector<std::string> bullet_labels;
    for (const std::string& line : section(help_text(), "Rechtsklick auf das Tray-Symbol:")) {
        ASSERT_TRUE(line.starts_with("- ")) << line;
        const std::size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        // Skips the two characters of "- " and stops before the colon. In "- Beenden: schließt"
        // the colon is at index 9, so seven characters from index 2 give "Beenden". A label that
        // itself contained ": " would be cut short.
        bullet_labels.push_back(line.substr(2, colon - 2));
    }
    EXPECT_THAT(bullet_labels, ElementsAreArray(menu_labels));
    EXPECT_THAT(section(help_text(), "Rechtsklick auf das Tray-Symbol:"),
                ::testing::AllOf(::testing::Contains("- Jetzt abfragen: startet sofort einen zusätzlichen Abruf."),
                                 // As the switch does: a sample on every click, whichever way it goes.
                                 ::testing::Contains("- Sound bei neuen Einträgen: schaltet die Ansage neuer Einträge "
                                                     "ein oder aus; der Schalter spielt beim Anklicken immer sofort "
                                                     "eine Probe ab, auch beim Ausschalten."),
                                 ::testing::Contains("- Beenden: schließt die Anwendung kontrolliert.")));
}

TEST(HelpText, NamesTheStoredLimitTheFairUseAndTheReminder) {
    const std::string help = help_text();
    EXPECT_THAT(lines_of(help), ::testing::AllOf(::testing::Contains("Tevlo News Watcher läuft im System-Tray."),
                                                 ::testing::Contains("- Autostart: legt fest, ob die Anwendung beim "
                                                                     "Anmelden startet.")))
        << "Windows is named on Windows only";
    // The number comes from the storage constant, so changing the limit must change the help with
    // it.
    EXPECT_THAT(section(help, "Linksklick auf das Tray-Symbol:"),
                ::testing::Contains(::testing::HasSubstr(
                    "- Gespeichert werden höchstens " + std::to_string(core::MAX_STORED_TIMELINE_ENTRY_COUNT) +
                    " Einträge.")));
    EXPECT_THAT(section(help, "Fair Use:"), ElementsAreArray({
                                                "- Die Anwendung nutzt HTTP-Caches.",
                                                "- Vorschaubilder werden lokal zwischengespeichert.",
                                                "- Geplante Abrufe werden serverfreundlich verschoben.",
                                            }));
    EXPECT_THAT(section(help, "Sound-Erinnerung:"),
                ElementsAreArray({
                    "- Bei neuen ungelesenen Meldungen beginnt die Wiederholung nach 30 Sekunden.",
                    "- Danach wächst der Abstand jeweils auf das 1,5-Fache.",
                    "- Wenn Sie alle Meldungen testweise auf neu setzen, erfolgt die erste Ansage sofort.",
                    "- Die Wiederholung endet, sobald Sie das Tray-Symbol anwählen, spätestens aber nach drei Stunden.",
                }));
}

// A line ending in a question mark counts as a question, bullets included. A bullet phrased as a
// question would therefore turn up in the list and fail the comparison below.
TEST(FaqText, AsksTheQuestionsInOrderEachWithBullets) {
    const std::string faq = faq_text();
    std::vector<std::string> questions;
    for (const std::string& line : lines_of(faq)) {
        if (line.ends_with("?")) {
            questions.push_back(line);
            EXPECT_FALSE(section(faq, line).empty()) << line;
        }
    }
    EXPECT_THAT(questions, ElementsAreArray({
                               "Was macht die Anwendung?",
                               "Geht etwas verloren, wenn ich ein Ressort ausblende?",
                               "Wie werden Sitzungen einsortiert?",
                               "Kann ich das Archiv sichern oder leeren?",
                               "Kann ich in Alles Neue suchen?",
                               "Was kann Diagnose / Reparatur?",
                               "Wozu dient Sicherheit / Prüfsummen?",
                               "Warum reagieren manche Virenscanner empfindlich?",
                               "Gibt es Versionen für andere Plattformen?",
                               "Wie läuft Support?",
                           }));
    EXPECT_THAT(section(faq, "Gibt es Versionen für andere Plattformen?"),
                ElementsAreArray({"- Nein. Geplant ist derzeit nur die Windows-Tray-Version."}));
    EXPECT_THAT(section(faq, "Wie läuft Support?"),
                ElementsAreArray({"- Unterstützung bei Problemen erfolgt gern im Rahmen der zeitlichen Möglichkeiten.",
                                  "- Ein Anspruch auf Reaktion oder Fehlerbehebung besteht nicht."}));
}

TEST(InfoText, NamesTheProgramTheGivenAddressesAndTheTools) {
    const std::string info = info_text({"hilfe@tevlo.example", PAGE, "https://news.example/"});
    EXPECT_TRUE(info.starts_with("Programminfo\n\n"
                                 "Name: Tevlo News Watcher\n"
                                 "Version: " + std::string(core::APP_VERSION) + "\n"
                                 "Autor: Tevlo Software\n"
                                 "Kontakt: hilfe@tevlo.example\n"
                                 "Programm-Webseite: " + PAGE + "\n"
                                 "News-Quelle: https://news.example/\n\n"
                                 "Update-Prüfung:\n"))
        << info;
    int continued = 0;
    for (const std::string& line : section(info, "Update-Prüfung:")) {
        // A line is either a bullet or the continuation of one, indented by exactly two blanks.
        // Reading line[2] is valid even for a line of just two blanks, since a std::string yields
        // a null character at its size.
        ASSERT_TRUE(line.starts_with("- ") || (line.starts_with("  ") && line[2] != ' ')) << line;
        continued += line.starts_with("  ") ? 1 : 0;
    }
    // The count also proves that the loop saw the section, as an unknown heading would leave it at
    // 0.
    EXPECT_EQ(continued, 2);
    EXPECT_THAT(section(info, "Archiv:"),
                ::testing::Contains(::testing::HasSubstr("\"" + std::string(core::ARCHIVE_FILENAME) + "\"")));
    EXPECT_FALSE(section(info, "Ressortfilter:").empty());
    EXPECT_THAT(section(info, "Zusätzliche Werkzeuge:"),
                ElementsAreArray({"- Update-Center, Diagnose / Reparatur, Sicherheit / Prüfsummen und "
                                  "Ersteinrichtung sind direkt im Tray-Menü erreichbar.",
                                  "- Alles Neue kann lokal durchsucht werden; die Suche verändert den Lesestatus "
                                  "nicht."}));
    EXPECT_TRUE(info.ends_with("den Lesestatus nicht.\n"));
}

}  // namespace
}  // namespace tevlo::guide
