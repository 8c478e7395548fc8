/*
 * Checks the German texts shown in the support windows: diagnostics, checksums, the scan log
 * excerpt and the program log. The diagnostics text is built from a struct of facts alone; the
 * others read files that the tests create, leave out or replace with folders. What cannot be read
 * must turn into a readable sentence in the returned text, not an exception.
 */
#include "report/support_texts.h"

#include "support/run_program.h"
#include "support/temp_home.h"
#include "support/text_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tevlo::report {
namespace {

namespace fs = std::filesystem;

TEST(DiagnosticsText, AFreshInstallationLineByLine) {
    // Empty strings, an empty topic list and a zero count describe a program that has not fetched
    // anything yet.
    const DiagnosticsFacts facts{
        .program_file = "/opt/tevlo/tevlo-news-watcher",
        .data_dir = "/home/anna/.tevlo-news-watcher",
        .log_file = "/home/anna/.tevlo-news-watcher/logs/tevlo-news-watcher.log",
        .archive_file = "/home/anna/.tevlo-news-watcher/archivierte-eintraege.json",
        .autostart_enabled = true,
        .autostart = {.command = "\"/opt/tevlo/tevlo-news-watcher\"",
                      .startup_entry = "/home/anna/.config/autostart/tevlo-news-watcher.desktop",
                      .startup_entry_exists = false,
                      .startup_entry_command = std::nullopt,
                      .installed_entry = "/usr/share/applications/tevlo-news-watcher.desktop",
                      .installed_entry_exists = true},
        .last_check_iso = "",
        .last_update_check_iso = "",
        .last_notice_version = "",
        .active_topics = {},
        .stored_entries = 0,
        .registry_snapshot = "Programm: Tevlo News Watcher\nVersion: 2026.06.05.2\n\n",
    };
    // Each empty fact gets its own wording, such as "noch keiner" for the news check and "noch
    // keine" for the update check. The snapshot ends in a blank line, which must not reach the
    // text: one line feed remains at the end.
    EXPECT_EQ(diagnostics_text(facts),
              "Diagnose / Reparatur\n"
              "\n"
              "Programm: Tevlo News Watcher\n"
              "Version: 2026.06.05.2\n"
              "Programmdatei: /opt/tevlo/tevlo-news-watcher\n"
              "Datenordner: /home/anna/.tevlo-news-watcher\n"
              "Protokolldatei: /home/anna/.tevlo-news-watcher/logs/tevlo-news-watcher.log\n"
              "Archivdatei: /home/anna/.tevlo-news-watcher/archivierte-eintraege.json\n"
              "\n"
              "Autostart:\n"
              "- Einstellung in der App: aktiv\n"
              "- Erwarteter Run-Befehl: \"/opt/tevlo/tevlo-news-watcher\"\n"
              "- Startup-Ordner-Link: /home/anna/.config/autostart/tevlo-news-watcher.desktop\n"
              "- Startup-Ordner-Link vorhanden: nein\n"
              "- Startup-Ordner-Link startet: (kein Eintrag)\n"
              "- Startmenü-Link vorhanden: ja\n"
              "\n"
              "Letzte Laufzeitdaten:\n"
              "- Letzter Nachrichtenabruf: noch keiner\n"
              "- Letzte Update-Prüfung: noch keine\n"
              "- Letzte gemeldete Online-Version: keine\n"
              "- Aktive Ressorts: keine\n"
              "- Gespeicherte Einträge: 0\n"
              "\n"
              "Registry-Auszug:\n"
              "Programm: Tevlo News Watcher\n"
              "Version: 2026.06.05.2\n");
}

// The resources folder is just a path until a test writes below it, which gives the cases without
// release files.
class SupportFiles : public ::testing::Test {
protected:
    testing::TempHome home;
    fs::path resources = home.path() / "_internal";
    // Creates the missing parent folders, writes the bytes unchanged and returns the path, so a
    // call can stand directly as an argument. An existing file is replaced.
    fs::path write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};

TEST_F(SupportFiles, ChecksumsAreUpperCaseSha256OverTheWholeFile) {
    // This is the well-known SHA-256 test value for "abc", so it needs no second program.
    EXPECT_EQ(sha256_text_for_path(write(home.path() / "abc.txt", "abc")),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    // Larger than one block, and not a whole number of blocks.
    const fs::path large = write(home.path() / "gross.bin", std::string(2 * 1024 * 1024 + 77, 'x'));
    // The reference comes from the system's own tool, which prints 64 lower-case hex digits
    // followed by the file name.
    const testing::ProgramResult reference = testing::run_program({"sha256sum", large.string()});
    ASSERT_EQ(reference.status, 0) << reference.output;
    std::string expected = reference.output.substr(0, 64);
    // The cast to unsigned char is required because toupper is undefined for negative values.
    for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(sha256_text_for_path(large), expected);

    EXPECT_EQ(sha256_text_for_path(home.path() / "fehlt.exe"), "(Datei nicht vorhanden)");
    EXPECT_EQ(sha256_text_for_path(home.path()), "(Datei nicht vorhanden)") << "a folder is no file";
    std::stop_source stop;
    // The stop is requested before the computation starts, so the result does not depend on
    // timing.
    stop.request_stop();
    EXPECT_NE(sha256_text_for_path(large, stop.get_token()), expected) << "a stopped computation ends early";
}

TEST_F(SupportFiles, TheSecurityReportOfAnInstallationWithoutReleaseFiles) {
    // The content "abc" gives the running program a known checksum, while the resources folder
    // stays absent.
    const fs::path program = write(home.path() / "tevlo-news-watcher", "abc");
    const std::string text = security_report_text(program, resources);
    // Missing release files keep their heading and path in the text, so a reader sees where each
    // was expected. The paths are built from the temporary home, whose location is not fixed.
    EXPECT_EQ(text,
              "Sicherheit / Prüfsummen\n\nDiese Seite zeigt lokale Prüfsummen. Sie ersetzt keine Signatur, hilft aber "
              "beim Vergleich von Dateien.\n\n"
              "Aktuell laufende Programmdatei\nPfad: " + program.string() +
              "\nSHA-256: BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\n\n"
              "Release-Setup\nPfad: " + (resources / "release/website/downloads/Tevlo-News-Watcher-Setup.exe").string() +
              "\nSHA-256: (Datei nicht vorhanden)\n\n"
              "Portable-ZIP\nPfad: " + (resources / "release/website/downloads/Tevlo-News-Watcher-Portable.zip").string() +
              "\nSHA-256: (Datei nicht vorhanden)\n\n"
              "Standalone-EXE\nPfad: " +
                  (resources / "release/standalone/Tevlo News Watcher/Tevlo News Watcher.exe").string() +
              "\nSHA-256: (Datei nicht vorhanden)\n\n"
              "VirusTotal-Protokoll:\n(kein lokales VirusTotal-Protokoll gefunden)\n"
              "\nHinweis:\n"
              "- Nicht signierte kostenlose Windows-Programme können bei einzelnen Virenscannern auffallen.\n"
              "- Die Prüfsumme zeigt, ob eine Datei exakt mit dem geprüften Stand übereinstimmt.\n");
}

TEST_F(SupportFiles, TheScanLogExcerptIsItsLastEighteenLines) {
    const fs::path log = resources / "internal" / "virustotal-release-log.md";
    // A log of nothing but blanks, tabs and line ends counts as empty, although the file has a
    // size.
    write(log, "  \n\n \t\n");
    EXPECT_EQ(scan_log_excerpt(log), "(leer)");
    std::string lines;
    for (int line = 1; line <= 20; ++line) lines += "Zeile " + std::to_string(line) + "\n";
    // The two bytes are not valid UTF-8. Each is replaced by U+FFFD, the bytes EF BF BD, so the
    // excerpt is always displayable text.
    write(log, lines + "kaputt: \xFF\xFE\n\n");
    const std::string excerpt = scan_log_excerpt(log);
    // Twenty-two lines, the last one empty: the excerpt starts at the fifth.
    EXPECT_TRUE(excerpt.starts_with("Zeile 5\nZeile 6\n")) << excerpt;
    EXPECT_TRUE(excerpt.ends_with("Zeile 20\nkaputt: \xEF\xBF\xBD\xEF\xBF\xBD")) << excerpt;
}

TEST_F(SupportFiles, TheLogWindowShowsTheFileWithoutItsByteOrderMark) {
    const fs::path log = home.path() / "logs" / "tevlo-news-watcher.log";
    // A log that does not exist yet is normal after installation and gets a friendly sentence, not
    // an error.
    EXPECT_EQ(log_window_text(log), "Noch keine Protokolldatei vorhanden.");
    write(log, "\xEF\xBB\xBF" "2026-12-15 09:05:00 | INFO | MainThread | App-Start\n");
    EXPECT_EQ(log_window_text(log), "2026-12-15 09:05:00 | INFO | MainThread | App-Start\n");
    fs::remove(log);
    // The file has to be removed first, because a folder cannot be created under a name that is
    // taken.
    fs::create_directories(log);
    EXPECT_TRUE(log_window_text(log).starts_with("Das Protokoll konnte nicht gelesen werden.\n\n"))
        << log_window_text(log);
}

// Reading this file fails with the system's "Input/output error": nothing is
// mapped at its first address.
const fs::path UNREADABLE_FILE = "/proc/self/mem";

// The same cause gets a different frame in each text: in brackets for a checksum, after "Grund:"
// in the log window and after "Nicht lesbar:" in the excerpt.
TEST_F(SupportFiles, WhatCannotBeReadIsNamedInGermanWords) {
    const fs::path folder = home.path() / "ordner";
    fs::create_directories(folder);
    EXPECT_EQ(sha256_text_for_path(UNREADABLE_FILE), "(nicht lesbar: Lesefehler)");
    EXPECT_EQ(log_window_text(UNREADABLE_FILE), "Das Protokoll konnte nicht gelesen werden.\n\nGrund: Lesefehler");
    // A folder counts as a read error here and in the excerpt, while the checksum reports a folder
    // as a file that does not exist.
    EXPECT_EQ(log_window_text(folder), "Das Protokoll konnte nicht gelesen werden.\n\nGrund: ist ein Ordner");
    EXPECT_EQ(scan_log_excerpt(UNREADABLE_FILE), "Nicht lesbar: Lesefehler");
    EXPECT_EQ(scan_log_excerpt(folder), "Nicht lesbar: ist ein Ordner");
}

}  // namespace
}  // namespace tevlo::report
