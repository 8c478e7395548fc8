#include "core/paths.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tevlo::core {
namespace {

namespace fs = std::filesystem;

TEST(Paths, WithoutLocalAppDataEverythingLivesInTheHomeFolder) {
    testing::TempHome home;
    const fs::path base = home.path() / ".tevlo-news-watcher";
    EXPECT_EQ(_resolve_app_data_dir(), base);
    EXPECT_EQ(log_file_path(), base / "logs" / "tevlo-news-watcher.log");
    EXPECT_EQ(_resolve_archive_path(), base / "archivierte-eintraege.json");
    EXPECT_EQ(_resolve_report_dir(), base / "fehlerberichte");
    EXPECT_TRUE(fs::is_directory(base / "logs"));
    EXPECT_TRUE(fs::is_directory(base / "fehlerberichte"));
    EXPECT_FALSE(fs::exists(base / "archivierte-eintraege.json"));
    // A test build is a development run, but without a "website" folder in the
    // source tree the entry-times file stays with the other data.
    ASSERT_TRUE(is_development_run());
    if (!fs::exists(development_entry_times_path().parent_path())) {
        EXPECT_EQ(_resolve_entry_times_path(), base / "entry-times.json");
    }
}

TEST(Paths, LocalAppDataHoldsTheMakersFolder) {
    testing::TempHome home;
    setenv("LOCALAPPDATA", (home.path() / "AppData" / "Local").c_str(), 1);
    EXPECT_EQ(_resolve_app_data_dir(), home.path() / "AppData" / "Local" / "TevloSoftware" / "Tevlo News Watcher");
    setenv("LOCALAPPDATA", "", 1);
    EXPECT_EQ(_resolve_app_data_dir(), home.path() / ".tevlo-news-watcher");
}

}  // namespace
}  // namespace tevlo::core
