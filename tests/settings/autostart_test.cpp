/*
 * Runs apply_autostart against a file hive and the autostart folder of a temporary home, then
 * reads both back. One switch has to move four things together: the Run value, its approval, the
 * desktop entry and the approval of that entry. Most tests set up a starting state, call apply and
 * compare all four. A hive wrapper that refuses changes under one chosen key shows which failures
 * reach the caller and which end as a warning in the log.
 */
#include "settings/registry_store.h"

#include "platform/linux/desktop_entry.h"
#include "support/log_tail.h"
#include "support/temp_home.h"
#include "support/text_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace tevlo::settings {
namespace {

namespace fs = std::filesystem;
using platform::RegValue;

// The file hive, except that every change under one key fails.
class FailingHive final : public platform::RegistryHive {
public:
    // Takes ownership of the inner hive. The key is compared as an exact string, so it has to be
    // spelled just as the store passes it.
    FailingHive(std::unique_ptr<platform::RegistryHive> inner, std::string failing_key)
        : inner_(std::move(inner)), failing_key_(std::move(failing_key)) {}

    // The check comes before the inner call in each changing method, so a refused change leaves
    // the file as it was.
    void create_key(const std::string& key) override {
        check(key);
        inner_->create_key(key);
    }
    bool key_exists(const std::string& key) override { return inner_->key_exists(key); }
    // Reads pass through even for the failing key, so only a change can raise the error.
    std::optional<RegValue> read_value(const std::string& key, const std::string& name) override {
        return inner_->read_value(key, name);
    }
    void write_values(const std::string& key, const std::vector<platform::NamedValue>& values) override {
        check(key);
        inner_->write_values(key, values);
    }
    void delete_value(const std::string& key, const std::string& name) override {
        check(key);
        inner_->delete_value(key, name);
    }
    std::vector<platform::NamedValue> enumerate_values(const std::string& key) override {
        return inner_->enumerate_values(key);
    }

private:
    // The message matters: the approval test expects it again at the end of the logged warning,
    // after "fehler=".
    void check(const std::string& key) const {
        if (key == failing_key_) {
            throw platform::RegistryError("Zugriff verweigert");
        }
    }

    std::unique_ptr<platform::RegistryHive> inner_;
    std::string failing_key_;
};

// The word struct is needed in the return type because the function stat hides the type of the
// same name. The status starts zeroed and a failed call does not end the test, so the caller then
// compares against zeros.
struct stat file_status(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

// The array order is fixed by utimensat: access time first, modification time second, both in
// whole seconds here. A failed assertion leaves only this helper, not the test that called it.
void set_times(const fs::path& path, time_t accessed, time_t modified) {
    const timespec times[2] = {{accessed, 0}, {modified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Compared byte for byte with the copy in the autostart folder, so a copy that changes even the
// final newline fails.
const std::string installed_text =
    "[Desktop Entry]\nType=Application\nName=Tevlo News Watcher\nExec=\"/opt/tevlo/tevlo-news-watcher\"\n";

// The real autostart places of this system, pointed into a temporary home, and
// a file hive there.
class AutostartTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared and destroyed in reverse. The home has to
    // stay above the paths made from it and above the autostart places that are pointed into it.
    testing::LogTail log;
    testing::TempHome home;
    fs::path hive_file = home.path() / "registry.json";
    std::unique_ptr<platform::Autostart> places = platform::open_system_autostart(core::autostart_entry_names());
    fs::path startup_entry = home.config_dir() / "autostart" / "tevlo-news-watcher.desktop";
    fs::path installed_entry = home.system_data_dir() / "applications" / "tevlo-news-watcher.desktop";
    const std::string run_key = std::string(core::REGISTRY_RUN_KEY);
    const std::string run_approved_key = std::string(core::REGISTRY_STARTUP_APPROVED_RUN_KEY);
    const std::string folder_approved_key = std::string(core::REGISTRY_STARTUP_APPROVED_STARTUP_FOLDER_KEY);
    const std::string run_name = std::string(core::AUTOSTART_VALUE_NAME);
    const std::string shortcut_name = std::string(core::AUTOSTART_STARTUP_SHORTCUT_NAME);
    // Twelve bytes starting with 2; the disabled approval used further down starts with 3.
    const RegValue enabled_bytes = RegValue::binary({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    // Opens the file anew on each call, so a check sees what reached the file and not what an
    // earlier hive object still held.
    std::unique_ptr<platform::RegistryHive> hive() {
        return platform::open_file_hive(hive_file, [](const std::string&) {});
    }
    void apply(bool enabled) { RegistryStore(hive()).apply_autostart(enabled, *places); }
    std::optional<RegValue> value(const std::string& key, const std::string& name) {
        return hive()->read_value(key, name);
    }
    // The temporary stream closes at the end of its statement, so the text is complete before the
    // next step. Calling this again overwrites the file with the same text.
    void install_entry() {
        fs::create_directories(installed_entry.parent_path());
        std::ofstream(installed_entry) << installed_text;
    }
    bool warned() const { return log.text().find(" | WARNING | ") != std::string::npos; }

    // Needs install_entry first, because the startup entry is compared with the installed text.
    // The test without an installed entry therefore spells its checks out.
    void expect_all_on() {
        EXPECT_EQ(value(run_key, run_name), RegValue::text(places->autostart_command()));
        EXPECT_EQ(value(run_approved_key, run_name), enabled_bytes);
        EXPECT_EQ(testing::read_file(startup_entry), installed_text);
        EXPECT_EQ(value(folder_approved_key, shortcut_name), enabled_bytes);
    }
    // A missing value reads as nullopt, so this holds both after a removal and when nothing was
    // ever written.
    void expect_all_off() {
        EXPECT_EQ(value(run_key, run_name), std::nullopt);
        EXPECT_EQ(value(run_approved_key, run_name), std::nullopt);
        EXPECT_FALSE(fs::exists(startup_entry));
        EXPECT_EQ(value(folder_approved_key, shortcut_name), std::nullopt);
    }
};

TEST_F(AutostartTest, OnWritesEveryEntryOffRemovesThemAndRepeatingChangesNothing) {
    install_entry();
    apply(true);
    expect_all_on();
    // The whole file text is kept, so a repeated switch that adds, reorders or alters any value
    // shows up, not only a change to the four entries.
    const std::string hive_after_on = testing::read_file(hive_file);
    apply(true);
    expect_all_on();
    EXPECT_EQ(testing::read_file(hive_file), hive_after_on);

    apply(false);
    expect_all_off();
    EXPECT_TRUE(fs::exists(installed_entry)) << "the installation's own entry stays";
    const std::string hive_after_off = testing::read_file(hive_file);
    apply(false);
    expect_all_off();
    EXPECT_EQ(testing::read_file(hive_file), hive_after_off);
    EXPECT_FALSE(warned()) << log.text();
}

TEST_F(AutostartTest, OffOnAFreshHomeNeedsNothingToRemove) {
    apply(false);
    apply(false);
    expect_all_off();
    EXPECT_FALSE(warned()) << log.text();
}

// No desktop reads the Run value: without an installed entry to copy, the
// program's own entry starts the running program, replacing what an earlier
// installation left there.
TEST_F(AutostartTest, WithoutAnInstalledEntryTheProgramsOwnEntryStartsTheRunningProgram) {
    // Two starting states: no earlier entry, and one whose Exec names a program that is gone.
    // Switching off at the end of each pass clears the entry for the next.
    for (const char* before : {"", "[Desktop Entry]\nExec=\"/opt/entfernt/tevlo-news-watcher\"\n"}) {
        SCOPED_TRACE(before);
        if (*before != '\0') {
            fs::create_directories(startup_entry.parent_path());
            std::ofstream(startup_entry) << before;
        }
        apply(true);
        EXPECT_EQ(testing::read_file(startup_entry), places->own_entry_text());
        // The link /proc/self/exe resolves to the running test binary, so that is the program the
        // entry has to start.
        EXPECT_EQ(platform::desktop_entry_exec(startup_entry),
                  platform::desktop_exec_value(fs::canonical("/proc/self/exe").string()));
        EXPECT_EQ(value(folder_approved_key, shortcut_name), enabled_bytes);
        EXPECT_EQ(value(run_key, run_name), RegValue::text(places->autostart_command()));
        EXPECT_EQ(value(run_approved_key, run_name), enabled_bytes);

        apply(false);
        expect_all_off();
    }
    // An installation that comes later puts its own entry in place.
    install_entry();
    apply(true);
    expect_all_on();
    EXPECT_FALSE(warned()) << log.text();
}

TEST_F(AutostartTest, AnOlderStartupEntryIsReplacedByTheInstalledOneWithItsTimes) {
    install_entry();
    // All four times differ, so swapped access and modification times, or times kept from the old
    // entry, cannot pass as the right ones.
    set_times(installed_entry, 1700000000, 1650000000);
    fs::create_directories(startup_entry.parent_path());
    std::ofstream(startup_entry) << "[Desktop Entry]\nExec=alte-fassung\n";
    set_times(startup_entry, 1600000000, 1500000000);

    apply(true);

    // Before reading the entry moves its access time.
    const struct stat copied = file_status(startup_entry);
    EXPECT_EQ(copied.st_mtim.tv_sec, 1650000000);
    EXPECT_EQ(copied.st_atim.tv_sec, 1700000000);
    expect_all_on();
}

TEST_F(AutostartTest, TheEnabledBytesReplaceADisabledApproval) {
    // What the task manager leaves behind: 03 and the time of switching off.
    const RegValue disabled = RegValue::binary({3, 0, 0, 0, 0x40, 0x1c, 0x5e, 0x7b, 0x9a, 0x2b, 0xdb, 0x01});
    // Both approvals are written past the store. The comparison covers all twelve bytes, so the
    // old time has to go along with the leading 3.
    hive()->write_value(run_approved_key, run_name, disabled);
    hive()->write_value(folder_approved_key, shortcut_name, disabled);
    install_entry();

    apply(true);

    expect_all_on();
}

TEST_F(AutostartTest, ARunKeyFailureReachesTheCallerBeforeAnythingElseIsTouched) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        install_entry();
        // The wrapper refuses the Run key in both directions. The error has to come out of
        // apply_autostart, with no entry or approval made on the way.
        RegistryStore store(std::make_unique<FailingHive>(hive(), run_key));
        EXPECT_THROW(store.apply_autostart(enabled, *places), platform::RegistryError);
        expect_all_off();
    }
}

TEST_F(AutostartTest, ApprovalFailuresAreLoggedAndTheOtherEntriesStillFollowTheSwitch) {
    const struct {
        std::string failing_key;
        std::string warning;
    } cases[] = {
        {run_approved_key, "StartupApproved konnte nicht aktualisiert werden | fehler=Zugriff verweigert"},
        {folder_approved_key,
         "StartupApproved fuer Startup-Ordner konnte nicht aktualisiert werden | fehler=Zugriff verweigert"},
    };
    install_entry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing_key);
        // On comes before off, so the second pass has a real Run value and a real entry to remove
        // although the approval key still refuses changes.
        for (const bool enabled : {true, false}) {
            const testing::LogTail tail;
            RegistryStore store(std::make_unique<FailingHive>(hive(), c.failing_key));
            store.apply_autostart(enabled, *places);
            EXPECT_TRUE(tail.logged("WARNING", c.warning)) << tail.text();
            EXPECT_EQ(value(run_key, run_name).has_value(), enabled);
            EXPECT_EQ(fs::exists(startup_entry), enabled);
        }
    }
}

TEST_F(AutostartTest, AnEntryThatCannotBeWrittenIsLoggedAndNotApproved) {
    install_entry();
    // A file where the autostart folder belongs.
    fs::create_directories(home.config_dir());
    std::ofstream(home.config_dir() / "autostart") << "kein Ordner";

    apply(true);

    // The expected text stops after "fehler=", since the rest is the system's own wording.
    const std::string expected = " | WARNING | MainThread | Startup-Ordner-Verknuepfung konnte nicht aktualisiert "
                                 "werden | pfad=" + startup_entry.string() + " | fehler=";
    EXPECT_NE(log.text().find(expected), std::string::npos) << log.text();
    // No approval may be left for an entry that does not exist, while the Run value is still
    // written.
    EXPECT_EQ(value(folder_approved_key, shortcut_name), std::nullopt);
    EXPECT_EQ(value(run_key, run_name), RegValue::text(places->autostart_command()));
}

TEST_F(AutostartTest, AnEntryThatCannotBeRemovedIsLoggedAndItsApprovalStillGoes) {
    // Written by hand, so that its absence at the end proves a removal.
    hive()->write_value(folder_approved_key, shortcut_name, enabled_bytes);
    // A folder with content in the entry's place cannot be removed as a file.
    fs::create_directories(startup_entry / "inhalt");

    apply(false);

    const std::string expected = " | WARNING | MainThread | Startup-Ordner-Verknuepfung konnte nicht entfernt "
                                 "werden | pfad=" + startup_entry.string() + " | fehler=";
    EXPECT_NE(log.text().find(expected), std::string::npos) << log.text();
    EXPECT_EQ(value(folder_approved_key, shortcut_name), std::nullopt);
}

}  // namespace
}  // namespace tevlo::settings
