/*
 * Runs the autostart switch against the real registry and file system and reads back what it left
 * there. Switching on writes the command under the Run key, copies the Start menu shortcut into
 * the Startup folder and marks both as approved; switching off removes all of it again. The
 * fixture redirects APPDATA to a temporary folder before it opens the places, and clears the
 * registry values before and after each test. The remaining tests cover the parts this relies on:
 * the paths, the command read from a shortcut, and the copy that keeps file times.
 */
#include "core/app_metadata.h"
#include "platform/autostart.h"

#include "platform/atomic_file.h"
#include "platform/known_folders.h"
#include "settings/registry_store.h"
#include "support/log_tail.h"
#include "support/temp_folder.h"
#include "support/text_files.h"
#include "windows/windows_support.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>


namespace tevlo::app {
namespace {

namespace fs = std::filesystem;
using platform::RegValue;
using testing::ScopedEnv;

struct FileTimes {
    FILETIME accessed;
    FILETIME written;
};

// A FILETIME is one 64-bit number in two halves: 0x100000002 becomes low 2 and high 1. ticks_of
// joins them again, so that times can be compared as plain integers.
FILETIME file_time(std::uint64_t ticks) {
    return {static_cast<DWORD>(ticks & 0xFFFFFFFFU), static_cast<DWORD>(ticks >> 32)};
}

std::uint64_t ticks_of(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void set_times(const fs::path& file, std::uint64_t accessed, std::uint64_t written) {
    // Attribute access is enough to set times and leaves the content alone. The null in
    // SetFileTime keeps the creation time as it is. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    HANDLE handle =
        CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << file;
    const FILETIME access_time = file_time(accessed);
    const FILETIME write_time = file_time(written);
    EXPECT_TRUE(SetFileTime(handle, nullptr, &access_time, &write_time));
    CloseHandle(handle);
}

FileTimes times_of(const fs::path& file) {
    // Starts zeroed, so a failed call still returns definite values. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    FileTimes times{};
    HANDLE handle =
        CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << file;
    EXPECT_TRUE(GetFileTime(handle, nullptr, &times.accessed, &times.written));
    CloseHandle(handle);
    return times;
}

void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    platform::write_file_atomically(file, text);
}

// 2020-09-13 and 2023-11-14 in ticks of 100 ns since 1601.
constexpr std::uint64_t installed_access = 132445728000000000ULL;
constexpr std::uint64_t installed_write = 133444800000000000ULL;
// Not a valid shortcut on purpose: copying has to treat the file as plain bytes, and reading a
// command from it has to give nothing.
const std::string shortcut_bytes = "kein echter Verweis, nur seine Bytes\r\n";

// The real places of the current user, with %APPDATA% in a temporary folder,
// and the settings under a key of the test's own.
class WindowsAutostartTest : public ::testing::Test {
protected:
    // The values lie in the user's real keys, so one left by an earlier, aborted run would
    // otherwise look like the work of this test.
    void SetUp() override { clear_values(); }
    void TearDown() override { clear_values(); }

    void clear_values() {
        hive->delete_value(run_key, run_name);
        hive->delete_value(run_approved_key, run_name);
        hive->delete_value(folder_approved_key, shortcut_name);
    }
    void apply(bool enabled) {
        // A new store with its own hive for each call, so nothing an earlier call kept in the
        // object can help a later one. The tests check through `hive`, a separate handle.
        settings::RegistryStore(platform::open_current_user_hive({}), scratch.path()).apply_autostart(enabled, *places);
    }
    void install_shortcut() {
        write_text(installed, shortcut_bytes);
        // The times come last, because writing the content sets a new write time.
        set_times(installed, installed_access, installed_write);
    }
    std::optional<RegValue> value(const std::string& key, const std::string& name) {
        return hive->read_value(key, name);
    }

    // The order of these members matters: `roaming` needs the folder, APPDATA needs `roaming`, and
    // everything below is made with APPDATA already redirected. Destruction runs backwards, so the
    // folder goes last. The umlaut in the name checks that paths pass through the environment
    // without damage.
    testing::TempFolder folder;
    fs::path roaming = folder.path() / L"Roaming J\u00fcrgen";
    ScopedEnv app_data{"APPDATA", platform::path_to_utf8(roaming)};
    testing::ScopedRegistryKey scratch{"Software\\TevloTests\\Autostart"};
    std::unique_ptr<platform::RegistryHive> hive = platform::open_current_user_hive({});
    std::unique_ptr<platform::Autostart> places = platform::open_system_autostart(core::autostart_entry_names());
    fs::path programs = roaming / L"Microsoft" / L"Windows" / L"Start Menu" / L"Programs";
    fs::path startup = programs / L"Startup" / L"Tevlo News Watcher.lnk";
    fs::path installed = programs / L"TevloSoftware" / L"Tevlo News Watcher" / L"Tevlo News Watcher.lnk";
    const std::string run_key = std::string(core::REGISTRY_RUN_KEY);
    const std::string run_approved_key = std::string(core::REGISTRY_STARTUP_APPROVED_RUN_KEY);
    const std::string folder_approved_key = std::string(core::REGISTRY_STARTUP_APPROVED_STARTUP_FOLDER_KEY);
    const std::string run_name = std::string(core::AUTOSTART_VALUE_NAME);
    const std::string shortcut_name = std::string(core::AUTOSTART_STARTUP_SHORTCUT_NAME);
    const RegValue enabled_bytes = RegValue::binary({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
};

TEST_F(WindowsAutostartTest, ThePlacesAreUnderAppDataElseInTheProfile) {
    EXPECT_EQ(places->startup_entry_path(), startup);
    EXPECT_EQ(places->installed_entry_path(), installed);

    const fs::path profile = folder.path() / L"Profil";
    // `places` was made while APPDATA was set, yet it has to follow this change. The paths must
    // therefore be worked out on each call and not stored when the object is made.
    const ScopedEnv user_profile("USERPROFILE", platform::path_to_utf8(profile));
    const ScopedEnv no_app_data("APPDATA", std::nullopt);
    const fs::path profile_programs = profile / L"AppData" / L"Roaming" / L"Microsoft" / L"Windows" /
                                      L"Start Menu" / L"Programs";
    EXPECT_EQ(places->startup_entry_path(), profile_programs / L"Startup" / L"Tevlo News Watcher.lnk");
    EXPECT_EQ(places->installed_entry_path(),
              profile_programs / L"TevloSoftware" / L"Tevlo News Watcher" / L"Tevlo News Watcher.lnk");
}

TEST_F(WindowsAutostartTest, TheCommandIsTheRunningProgramInQuotes) {
    // The quotes keep a path with spaces together when the Run value is split into arguments.
    EXPECT_EQ(places->autostart_command(), "\"" + platform::path_to_utf8(testing::test_program()) + "\"");
}

TEST_F(WindowsAutostartTest, OnWritesEveryEntryAndOffRemovesThem) {
    install_shortcut();
    // The second pass finds every entry already there, so values and shortcut must be overwritten
    // without an error and end up the same.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE("on, time " + std::to_string(time + 1));
        // Copying reads the shortcut, which may move its access time.
        const FileTimes original = times_of(installed);
        apply(true);
        EXPECT_EQ(value(run_key, run_name), RegValue::text(places->autostart_command()));
        EXPECT_EQ(value(run_approved_key, run_name), enabled_bytes);
        EXPECT_EQ(value(folder_approved_key, shortcut_name), enabled_bytes);
        // The times first: reading the copy may move its access time.
        const FileTimes copied = times_of(startup);
        EXPECT_EQ(ticks_of(copied.written), ticks_of(original.written));
        EXPECT_EQ(ticks_of(copied.accessed), ticks_of(original.accessed));
        EXPECT_EQ(testing::read_file(startup), shortcut_bytes);
    }
    // The second pass has nothing left to delete, and missing values and a missing file must not
    // count as a failure.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE("off, time " + std::to_string(time + 1));
        apply(false);
        EXPECT_EQ(value(run_key, run_name), std::nullopt);
        EXPECT_EQ(value(run_approved_key, run_name), std::nullopt);
        EXPECT_EQ(value(folder_approved_key, shortcut_name), std::nullopt);
        EXPECT_FALSE(fs::exists(startup));
        EXPECT_EQ(testing::read_file(installed), shortcut_bytes) << "the installation's own shortcut stays";
    }
}

TEST_F(WindowsAutostartTest, WithoutTheStartMenuShortcutOnlyTheRunEntriesAreWritten) {
    const testing::LogTail log;
    // The installed shortcut was never created. That costs only a warning: the Run value and its
    // approval are still written, but no approval is left behind for a Startup shortcut that does
    // not exist.
    apply(true);
    EXPECT_TRUE(log.logged("WARNING", "Startup-Ordner-Verknuepfung konnte nicht angelegt werden | "
                                      "startmenue_verknuepfung_fehlt=" +
                                          platform::path_to_utf8(installed)))
        << log.text();
    EXPECT_EQ(value(run_key, run_name), RegValue::text(places->autostart_command()));
    EXPECT_EQ(value(run_approved_key, run_name), enabled_bytes);
    EXPECT_FALSE(fs::exists(startup));
    EXPECT_EQ(value(folder_approved_key, shortcut_name), std::nullopt);
}

// A real shortcut, saved by the shell's own object.
void save_shortcut(const fs::path& file, const fs::path& target, const wchar_t* arguments) {
    // This also succeeds when COM was already set up on this thread in the same mode, and each
    // success needs one CoUninitialize. With another mode it fails, and then there is nothing to
    // undo, hence the check at the end.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))));
    IPersistFile* persist = nullptr;
    EXPECT_TRUE(SUCCEEDED(link->SetPath(target.c_str())));
    EXPECT_TRUE(SUCCEEDED(link->SetArguments(arguments)));
    EXPECT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))));
    EXPECT_TRUE(SUCCEEDED(persist->Save(file.c_str(), TRUE)));
    persist->Release();
    // Both interfaces are released before COM may be shut down for this thread.
    link->Release();
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
}

TEST_F(WindowsAutostartTest, WhatTheStartupShortcutStartsIsItsTargetWithItsArguments) {
    EXPECT_EQ(places->startup_entry_command(), std::nullopt) << "no shortcut";
    // This also creates the Startup folder, which saving the real shortcut below needs.
    write_text(startup, shortcut_bytes);
    EXPECT_EQ(places->startup_entry_command(), std::nullopt) << "bytes that are no shortcut";
    // Replaces the plain bytes with a real shortcut. The expected command is the quoted target, a
    // space, and the arguments unchanged.
    save_shortcut(startup, testing::test_program(), L"--still");
    EXPECT_EQ(places->startup_entry_command(),
              "\"" + platform::path_to_utf8(testing::test_program()) + "\" --still");
    // Windows starts the Run value itself; no shortcut is made up for it.
    EXPECT_EQ(places->own_entry_text(), std::nullopt);
}

TEST_F(WindowsAutostartTest, TheCopyReplacesTheTargetAndKeepsTheTimes) {
    install_shortcut();
    // The old content is longer than the new one, so a copy that overwrote without truncating
    // would leave a tail behind. The call creates the target folder too.
    write_text(startup, "eine ältere und längere Fassung des Verweises\r\n");
    platform::copy_file_with_times(installed, startup);
    const FileTimes copied = times_of(startup);
    // The exact values can be expected here, since nothing has read the source between setting its
    // times and copying it.
    EXPECT_EQ(ticks_of(copied.written), installed_write);
    EXPECT_EQ(ticks_of(copied.accessed), installed_access);
    EXPECT_EQ(testing::read_file(startup), shortcut_bytes);
}

TEST_F(WindowsAutostartTest, ACopyThatCannotBeMadeThrowsAFileSystemError) {
    install_shortcut();
    // Windows has separate codes for a missing file and a missing folder. Comparing with std::errc
    // maps both to the same condition, so one expectation serves both cases.
    const struct {
        const char* what;
        fs::path from;
        fs::path to;
    } cases[] = {
        {"missing source", folder.path() / L"fehlt.lnk", startup},
        {"missing target folder", installed, folder.path() / L"fehlt" / L"ziel.lnk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            platform::copy_file_with_times(c.from, c.to);
            ADD_FAILURE() << "no error";
        } catch (const fs::filesystem_error& error) {
            // The error has to carry the source first and the target second, whichever of them was
            // at fault.
            EXPECT_EQ(error.path1(), c.from);
            EXPECT_EQ(error.path2(), c.to);
            EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory) << error.code().message();
        }
        EXPECT_FALSE(fs::exists(c.to));
    }
}

}  // namespace
}  // namespace tevlo::app
