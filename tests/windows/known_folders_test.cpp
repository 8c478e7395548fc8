/*
 * Checks the folder, environment and process lookups of the platform layer, and the data and log
 * paths that core builds on them, against fixed values or the Windows API's own answers. Several
 * tests set or unset environment variables through ScopedEnv for one block and then ask for a
 * path, so the answer has to follow the environment of that moment. Text is UTF-8 in std::string
 * and wide in fs::path, which is why non-ASCII names run through the cases.
 */
#include "platform/known_folders.h"

#include "core/paths.h"
#include "support/temp_folder.h"
#include "windows/windows_support.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <string>

namespace tevlo::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

// Asks the system itself rather than the environment, so the result still holds while USERPROFILE
// is unset; on failure the expectation fails and the path is empty.
fs::path profile_folder() {
    wchar_t* found = nullptr;
    EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &found), S_OK);
    fs::path folder = found != nullptr ? fs::path(found) : fs::path();
    // The caller owns the buffer even when the call failed, and CoTaskMemFree accepts null, so no
    // branch is needed.
    CoTaskMemFree(found);
    return folder;
}

TEST(KnownFolders, EnvironmentValuesAreUtf8AndEmptyWhenUnset) {
    const std::string value = "C:\\Users\\Jürgen\\日本 😀";
    {
        const ScopedEnv set("TEVLO_TEST_VALUE", value);
        EXPECT_EQ(env_text("TEVLO_TEST_VALUE"), value);
    }
    EXPECT_EQ(env_text("TEVLO_TEST_VALUE"), "");
}

TEST(KnownFolders, PathsGoBetweenUtf8AndWindowsUnchanged) {
    const std::string text = "C:\\Users\\Jürgen\\日本\\😀 Bericht.txt";
    const fs::path path = path_from_utf8(text);
    // The expected text is spelled with escapes, so it checks the conversion against fixed code
    // points. The emoji lies above U+FFFF and takes two wchar_t on Windows.
    EXPECT_EQ(path.wstring(), L"C:\\Users\\J\u00fcrgen\\\u65e5\u672c\\\U0001F600 Bericht.txt");
    EXPECT_EQ(path_to_utf8(path), text);
}

TEST(KnownFolders, HomeIsTheProfileElseTheHomeDriveAndPath) {
    // An empty profile has to count like a missing one: with "" the home comes from "D:" +
    // "\Benutzer\Jürgen". The first row sets drive and path as well, to show that the profile
    // wins.
    const struct {
        const char* what;
        std::optional<std::string> profile;
        std::optional<std::string> drive;
        std::optional<std::string> path;
        std::string home;
    } cases[] = {
        {"profile", "C:\\Users\\Jürgen", "D:", "\\Anderswo", "C:\\Users\\Jürgen"},
        {"home drive and path", std::nullopt, "D:", "\\Benutzer\\Jürgen", "D:\\Benutzer\\Jürgen"},
        {"empty profile", "", "D:", "\\Benutzer\\Jürgen", "D:\\Benutzer\\Jürgen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv profile("USERPROFILE", c.profile);
        const ScopedEnv drive("HOMEDRIVE", c.drive);
        const ScopedEnv path("HOMEPATH", c.path);
        EXPECT_EQ(home_dir(), path_from_utf8(c.home));
    }
}

// Without the variables the home is the profile folder the system knows, never
// a folder relative to wherever the program was started.
TEST(KnownFolders, HomeWithoutAnyProfileVariableIsTheKnownProfileFolder) {
    const testing::TempFolder start_folder;
    const fs::path started_in = fs::current_path();
    fs::current_path(start_folder.path());
    {
        const ScopedEnv profile("USERPROFILE", std::nullopt);
        const ScopedEnv drive("HOMEDRIVE", std::nullopt);
        const ScopedEnv path("HOMEPATH", std::nullopt);
        const ScopedEnv local("LOCALAPPDATA", std::nullopt);
        EXPECT_TRUE(home_dir().is_absolute()) << home_dir();
        EXPECT_EQ(home_dir(), profile_folder());
        EXPECT_TRUE(core::_resolve_app_data_dir().is_absolute()) << core::_resolve_app_data_dir();
    }
    // Windows does not remove a folder that is some process's current one, so the old folder must
    // be current again before start_folder is destroyed.
    fs::current_path(started_in);
    EXPECT_TRUE(fs::is_empty(start_folder.path())) << "nothing is made where the program started";
}

TEST(KnownFolders, DataLivesUnderLocalAppDataElseInTheHome) {
    const testing::TempFolder folder;
    const fs::path local = folder.path() / L"Lokal J\u00fcrgen";
    const fs::path home = folder.path() / L"Profil";
    const ScopedEnv profile("USERPROFILE", path_to_utf8(home));
    const struct {
        const char* what;
        std::optional<std::string> local_app_data;
        fs::path data;
    } cases[] = {
        {"set", path_to_utf8(local), local / L"TevloSoftware" / L"Tevlo News Watcher"},
        {"empty", "", home / L".tevlo-news-watcher"},
        {"unset", std::nullopt, home / L".tevlo-news-watcher"},
    };
    // The "empty" and "unset" rows expect the same folder below home, so the logs folder made in
    // the second round is still there in the third.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv local_app_data("LOCALAPPDATA", c.local_app_data);
        EXPECT_EQ(core::_resolve_app_data_dir(), c.data);
        EXPECT_EQ(core::log_file_path(), c.data / L"logs" / L"tevlo-news-watcher.log");
        EXPECT_TRUE(fs::is_directory(c.data / L"logs"));
    }
}

TEST(KnownFolders, ConfigurationLivesUnderAppData) {
    const ScopedEnv app_data("APPDATA", "C:\\Users\\Jürgen\\AppData\\Roaming");
    EXPECT_EQ(user_config_dir(), path_from_utf8("C:\\Users\\Jürgen\\AppData\\Roaming"));
}

TEST(KnownFolders, ProgramProcessAndTempFolderAreTheSystemsOwn) {
    EXPECT_EQ(executable_path(), testing::test_program());
    EXPECT_EQ(process_id(), static_cast<long>(GetCurrentProcessId()));
    DWORD session = 0;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    // There is no numeric user id to compare with here; the session number of the process takes
    // its place.
    EXPECT_EQ(user_id(), session);
    EXPECT_EQ(temp_dir(), fs::temp_directory_path());
    EXPECT_EQ(runtime_dir(), temp_dir());
}

}  // namespace
}  // namespace tevlo::platform
