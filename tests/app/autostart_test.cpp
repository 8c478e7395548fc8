/*
 * Drives the application through its start, its autostart switch and its repair action, then
 * compares the setting with the places that start the program at login. Those places are the Run
 * value and the startup approval in the registry file, and the desktop entry in the autostart
 * folder. The fixture checks them as one unit, so a test fails as soon as one of them lags behind
 * the setting. Where a test wants an installed desktop entry, it has to exist before the app is
 * made, because making the app already writes the start entries.
 */
#include "app/tevlo_news_watcher.h"
#include "support/app_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tevlo::app {
namespace {

namespace fs = std::filesystem;
using platform::RegValue;

class AutostartAppTest : public AppTest {
protected:
    // The initialisers read members of the base fixture, which is constructed first, so the paths
    // are ready before a test body runs.
    fs::path startup_entry = home.config_dir() / "autostart" / "tevlo-news-watcher.desktop";
    fs::path installed_entry = home.data_dir() / "applications" / "tevlo-news-watcher.desktop";

    void install_entry() {
        fs::create_directories(installed_entry.parent_path());
        std::ofstream(installed_entry) << "[Desktop Entry]\nType=Application\nName=Tevlo News Watcher\n";
    }
    // Opens the hive file again on each call, so the comparison does not rest on a hive object the
    // app holds. An empty result means that there is no such value.
    std::optional<RegValue> run_value() {
        return platform::open_file_hive(hive_file, [](const std::string&) {})
            ->read_value(std::string(core::REGISTRY_RUN_KEY), std::string(core::AUTOSTART_VALUE_NAME));
    }
    std::optional<RegValue> folder_approval() {
        return platform::open_file_hive(hive_file, [](const std::string&) {})
            ->read_value(std::string(core::REGISTRY_STARTUP_APPROVED_STARTUP_FOLDER_KEY),
                         std::string(core::AUTOSTART_STARTUP_SHORTCUT_NAME));
    }
    // Every start entry there, or none of them.
    void expect_entries(TevloNewsWatcherApp& app, bool present) {
        // The expected text comes from the app itself, so this proves agreement and not the
        // command's wording; the test without an installed entry pins the wording down.
        EXPECT_EQ(run_value(), present ? std::optional(RegValue::text(app.autostart_places().autostart_command()))
                                       : std::nullopt);
        EXPECT_EQ(fs::exists(startup_entry), present);
        // Only the presence of the approval is compared, not its content.
        EXPECT_EQ(folder_approval().has_value(), present);
    }
};

TEST_F(AutostartAppTest, TheStartAndTheSwitchCarryTheSettingIntoTheStartEntries) {
    install_entry();
    auto app = make_app();
    EXPECT_EQ(app->autostart_places().startup_entry_path(), startup_entry);
    expect_entries(*app, true);

    app->toggle_autostart();
    expect_entries(*app, false);
    EXPECT_EQ(stored("AutostartEnabled"), RegValue::dword(0));

    app->toggle_autostart();
    expect_entries(*app, true);
    EXPECT_EQ(stored("AutostartEnabled"), RegValue::dword(1));

    // A start with the switch off clears what another copy left behind.
    app.reset();
    // Written while no app exists, so no running copy can save its own value over it. The entries
    // from the last switch-on are still there and play the part of the leftovers.
    platform::open_file_hive(hive_file, [](const std::string&) {})
        ->write_value(std::string(core::REGISTRY_APP_KEY), "AutostartEnabled", RegValue::dword(0));
    app = make_app();
    expect_entries(*app, false);
}

// A program started from its build folder: no installed entry to copy.
TEST_F(AutostartAppTest, WithoutAnInstalledEntryTheStartEntryStartsThisProgramAndTheReportSaysSo) {
    auto app = make_app();
    expect_entries(*app, true);
    const std::string command = app->autostart_places().autostart_command();
    // /proc/self/exe is a link to the running program; canonical resolves it, so the expected
    // command is the test program's own path in quotes.
    EXPECT_EQ(command, "\"" + fs::canonical("/proc/self/exe").string() + "\"");
    EXPECT_EQ(app->autostart_places().startup_entry_command(), command);
    // The leading line break ties the match to the start of a line, and the joined text demands
    // that the two report lines follow each other directly.
    EXPECT_NE(AppProbe(*app).registry_snapshot_text().find("\nAutostart-Startup-Ordner vorhanden: True\n"
                                                  "Autostart-Startup-Ordner startet: " + command + "\n"),
              std::string::npos);

    app->toggle_autostart();
    expect_entries(*app, false);
    EXPECT_NE(AppProbe(*app).registry_snapshot_text().find("\nAutostart-Startup-Ordner vorhanden: False\n"
                                                  "Autostart-Startup-Ordner startet: (kein Eintrag)\n"),
              std::string::npos);
}

TEST_F(AutostartAppTest, TheRepairRewritesTheEntriesFromTheCurrentSetting) {
    install_entry();
    auto app = make_app();
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        // Entries that disagree with the setting: taken away, or left behind.
        AppProbe(*app).settings().autostart_enabled = enabled;
        // The opposite value puts the entries at odds with the setting: for true they are removed
        // and the repair must create them, for false they are written and the repair must remove
        // them.
        AppProbe(*app).apply_autostart(!enabled);
        // The list keeps growing otherwise, and the second round would find two messages where
        // exactly one is expected.
        prompts->infos.clear();
        const testing::LogTail tail;

        AppProbe(*app).repair_autostart_from_diagnostics();

        expect_entries(*app, enabled);
        EXPECT_EQ(stored("AutostartEnabled"), RegValue::dword(enabled ? 1 : 0)) << "the repair saves the settings";
        EXPECT_TRUE(tail.logged("INFO", std::string("Autostart-Reparatur ausgefuehrt | aktiv=") +
                                            (enabled ? "True" : "False")))
            << tail.text();
        EXPECT_EQ(prompts->infos,
                  std::vector<std::string>{"Autostart wurde aus der aktuellen App-Einstellung neu geschrieben."});
        EXPECT_TRUE(prompts->errors.empty());
    }
}

TEST_F(AutostartAppTest, AFailedRepairIsLoggedAndShown) {
    auto app = make_app();
    // The app is made first, while its settings can still be read. The file has to be removed
    // before the folder can take its name.
    fs::remove(hive_file);
    fs::create_directory(hive_file);  // a folder in its place can be neither read nor replaced

    AppProbe(*app).repair_autostart_from_diagnostics();

    ASSERT_EQ(prompts->errors.size(), 1U);
    const std::string prefix = "Autostart konnte nicht repariert werden.\n\n";
    ASSERT_TRUE(prompts->errors[0].starts_with(prefix)) << prompts->errors[0];
    // What follows the fixed prefix is the error's own text. The log line must carry the same
    // text, so it is cut out here and reused below.
    const std::string message = prompts->errors[0].substr(prefix.size());
    EXPECT_NE(message.find("registry.json"), std::string::npos) << message;
    EXPECT_TRUE(log.logged("WARNING", "Autostart-Reparatur fehlgeschlagen | fehler=" + message)) << log.text();
    EXPECT_EQ(log.text().find("Autostart-Reparatur ausgefuehrt"), std::string::npos);
    EXPECT_TRUE(prompts->infos.empty());
}

}  // namespace
}  // namespace tevlo::app
