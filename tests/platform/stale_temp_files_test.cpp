/*
 * Checks the clean-up of temporary files that an interrupted save leaves beside its target. A
 * folder is filled with the target, its leftovers and similar names, then the test compares the
 * returned count and the surviving files.
 */
#include "platform/atomic_file.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tevlo::platform {
namespace {

namespace fs = std::filesystem;

TEST(StaleTempFiles, EveryLeftoverOfThatFileGoesWhateverItsAge) {
    const testing::TempHome home;
    const fs::path file = home.path() / "archivierte-eintraege.json";
    // Creates a one-byte file and sets its modification time back by the given number of minutes.
    const auto make = [&](const std::string& name, std::chrono::minutes old) {
        std::ofstream(home.path() / name) << "x";
        fs::last_write_time(home.path() / name, fs::file_time_type::clock::now() - old);
    };
    make("archivierte-eintraege.json", std::chrono::minutes(600));
    make("archivierte-eintraege.json.tmp-Ab3xYz", std::chrono::minutes(60));
    make("archivierte-eintraege.json.tmp-4711-12", std::chrono::minutes(11));
    // Left by a kill a moment ago: the caller rules out a save under way.
    make("archivierte-eintraege.json.tmp-jetzt", std::chrono::minutes(0));
    make("entry-times.json.tmp-Ab3xYz", std::chrono::minutes(60));
    make("archivierte-eintraege.json.bak", std::chrono::minutes(60));

    // The three are the names with .tmp- after the full target name, aged 60, 11 and 0 minutes.
    EXPECT_EQ(remove_stale_temp_files(file), 3);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(home.path())) {
        if (entry.is_regular_file()) left.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"archivierte-eintraege.json", "archivierte-eintraege.json.bak",
                                              "entry-times.json.tmp-Ab3xYz"}))
        << "other files stay";
    EXPECT_EQ(remove_stale_temp_files(home.path() / "fehlt" / "x.json"), 0) << "a missing folder is fine";
}

}  // namespace
}  // namespace tevlo::platform
