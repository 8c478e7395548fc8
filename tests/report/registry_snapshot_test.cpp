/*
 * Checks the plain text that describes the program's registry values and autostart entries for a
 * support report. The tests fill a file-backed hive, pass it with a set of autostart facts and a
 * fixed time, and compare the resulting text. Between them they separate three states that must
 * stay distinct: a value that is present, a value missing from an existing key, and a missing key.
 */
#include "report/registry_snapshot.h"

#include "core/app_metadata.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace tevlo::report {
namespace {

using namespace std::chrono;

// Each test gets its own empty hive inside a temporary home, so a key exists there just when the
// test itself made it.
class RegistrySnapshot : public ::testing::Test {
protected:
    testing::TempHome home;
    std::unique_ptr<platform::RegistryHive> hive =
        platform::open_file_hive(home.path() / "registry.json", [](const std::string&) {});
    // A fixed time makes the whole text comparable; it must appear as 05.06.2026 14:03:09.
    const local_seconds now = local_days{year{2026} / June / 5} + hours(14) + minutes(3) + seconds(9);
    // Describes an installed program whose startup entry is absent. Tests that need another state
    // change a copy.
    const AutostartFacts autostart{
        .command = "\"/opt/tevlo/tevlo-news-watcher\"",
        .startup_entry = "/home/anna/.config/autostart/tevlo-news-watcher.desktop",
        .startup_entry_exists = false,
        .startup_entry_command = std::nullopt,
        .installed_entry = "/usr/share/applications/tevlo-news-watcher.desktop",
        .installed_entry_exists = true,
    };
};

TEST_F(RegistrySnapshot, AUserWithAutostartOffSeesEveryValueSortedAndTheEntriesNotSet) {
    // The values are written out of order on purpose. Sorting ignores case: articles comes between
    // ActiveTimelineTopics and Blob, while a plain byte comparison would put it last.
    hive->write_values(std::string(core::REGISTRY_APP_KEY),
                       {{"SoundEnabled", platform::RegValue::dword(1)},
                        {"articles", platform::RegValue::text("[{\"title\": \"Fähre fällt aus\"}]")},
                        {"ActiveTimelineTopics", platform::RegValue::text("[\"news\"]")},
                        {"Blob", platform::RegValue::binary({0x02, 0x00, 0xAB})}});
    // Switching autostart off leaves the keys and removes the values.
    hive->create_key(std::string(core::REGISTRY_RUN_KEY));
    // Another program's value in a shared key must not show up in the report; for this key just
    // the program's own name is looked up.
    hive->write_value(std::string(core::REGISTRY_STARTUP_APPROVED_RUN_KEY), "Anderes Programm",
                      platform::RegValue::binary({2, 0}));
    // The empty key has to exist, or the section would report a missing key instead of a value
    // that is not set.
    hive->create_key(std::string(core::REGISTRY_STARTUP_APPROVED_STARTUP_FOLDER_KEY));

    // Each value type has its own form: the number 1 is printed as 1, text appears as stored, and
    // the bytes 02 00 AB become spaced upper-case hex. The version is not among the arguments, so
    // this literal has to change together with the program's version.
    EXPECT_EQ(registry_snapshot_text(*hive, autostart, now),
              "Programm: Tevlo News Watcher\n"
              "Version: 2026.06.05.2\n"
              "Zeitpunkt: 05.06.2026 14:03:09\n"
              "Autostart-Befehl: \"/opt/tevlo/tevlo-news-watcher\"\n"
              "Autostart-Startup-Ordner: /home/anna/.config/autostart/tevlo-news-watcher.desktop\n"
              "Autostart-Startup-Ordner vorhanden: False\n"
              "Autostart-Startup-Ordner startet: (kein Eintrag)\n"
              "Startmenue-Verknuepfung: /usr/share/applications/tevlo-news-watcher.desktop\n"
              "Startmenue-Verknuepfung vorhanden: True\n"
              "\n"
              "Programmeinstellungen: HKCU\\Software\\TevloSoftware\\Tevlo News Watcher\n"
              "ActiveTimelineTopics = [\"news\"]\n"
              "articles = [{\"title\": \"Fähre fällt aus\"}]\n"
              "Blob = 02 00 AB\n"
              "SoundEnabled = 1\n"
              "\n"
              "Windows-Run-Autostart: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\n"
              "Tevlo News Watcher = (nicht gesetzt)\n"
              "\n"
              "Windows-StartupApproved: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
              "StartupApproved\\Run\n"
              "Tevlo News Watcher = (nicht gesetzt)\n"
              "\n"
              "Windows-StartupApproved-Startup-Ordner: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\"
              "Explorer\\StartupApproved\\StartupFolder\n"
              "Tevlo News Watcher.lnk = (nicht gesetzt)\n");
}

TEST_F(RegistrySnapshot, MissingKeysAreReportedAndTheEnabledBytesReadAsHex) {
    // The name is stored in lower case but printed in the program's own spelling. This write
    // creates none of the keys checked below, so the settings and Run sections still report
    // missing keys.
    hive->write_value(std::string(core::REGISTRY_STARTUP_APPROVED_RUN_KEY), "tevlo news watcher",
                      platform::RegValue::binary({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const std::string text = registry_snapshot_text(*hive, autostart, now);
    // Searching for the two sections in one piece also checks their order and the single blank
    // line between them.
    EXPECT_NE(text.find("\nProgrammeinstellungen: HKCU\\Software\\TevloSoftware\\Tevlo News Watcher\n"
                        "(Schluessel nicht vorhanden)\n\nWindows-Run-Autostart: HKCU\\Software\\Microsoft\\Windows\\"
                        "CurrentVersion\\Run\n(Schluessel nicht vorhanden)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("StartupApproved\\Run\nTevlo News Watcher = 02 00 00 00 00 00 00 00 00 00 00 00\n"),
              std::string::npos)
        << "names are found whatever their case\n" << text;
}

TEST_F(RegistrySnapshot, TheStartupEntryLineSaysWhatTheEntryThereStarts) {
    // The command is optional because an entry can exist without a readable one. Existence
    // therefore decides between "(kein Eintrag)" and "(nicht lesbar)" when there is no command.
    const struct {
        const char* what;
        bool exists;
        std::optional<std::string> command;
        std::string line;
    } cases[] = {
        {"none", false, std::nullopt, "(kein Eintrag)"},
        {"an entry", true, "\"/opt/tevlo/tevlo-news-watcher\"", "\"/opt/tevlo/tevlo-news-watcher\""},
        {"without a readable command", true, std::nullopt, "(nicht lesbar)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copying the shared facts and changing two fields keeps the cases independent of each
        // other.
        AutostartFacts facts = autostart;
        facts.startup_entry_exists = c.exists;
        facts.startup_entry_command = c.command;
        // The two lines are searched together, so a correct command line next to the wrong True or
        // False still fails.
        EXPECT_NE(registry_snapshot_text(*hive, facts, now)
                      .find("\nAutostart-Startup-Ordner vorhanden: " + std::string(c.exists ? "True" : "False") +
                            "\nAutostart-Startup-Ordner startet: " + c.line + "\n"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace tevlo::report
