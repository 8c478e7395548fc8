/*
 * Runs the real logger on real files to see that rotation and shared appending work under Windows'
 * file locking. The rotation tests fill a log almost to its limit, write one more record and then
 * look at both the active and the rotated file. Logging there runs under a time limit, since a
 * logger that waits for its own lock would otherwise stop the whole suite. The last test lets a
 * child process and this one write to the same file and accounts for every record by name.
 */
#include "core/app_logging.h"

#include "core/app_metadata.h"
#include "platform/append_file.h"
#include "platform/known_folders.h"
#include "support/bounded_run.h"
#include "support/rotated_log.h"
#include "support/temp_folder.h"
#include "support/text_files.h"
#include "windows/child_process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <set>

namespace tevlo::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Hands the folder back once it exists, so it can be used inside an initializer, before the logger
// opens a file there.
fs::path made(fs::path folder) {
    fs::create_directories(folder);
    return folder;
}

// A log in a folder of its own, owned by the work that writes it, so a writer
// that hangs keeps its folder and open files for good.
struct LogInFolder {
    explicit LogInFolder(const fs::path& name) : file(made(folder.path() / name) / L"tevlo-news-watcher.log") {}

    // Another writer's bytes bring the log so close to its limit that the
    // next record rotates it.
    void fill_up() const {
        // The size is read under the lock, so no other writer can change it before the append.
        // Afterwards the file holds exactly LOG_MAX_BYTES - 20 bytes: the x's fill all but one of
        // the missing bytes and the line end takes the last. A record's time stamp alone has 19
        // characters, so the next record cannot fit. The log must still be short beforehand, or
        // the subtraction would wrap around.
        platform::AppendFile other(file);
        const platform::AppendFile::Lock held(other);
        other.append(std::string(core::LOG_MAX_BYTES - 20 - other.size() - 1, 'x') + "\n");
    }

    // The order of these three matters: file is built from folder, and logger from file.
    // Destruction runs backwards, so the logger goes before its folder.
    testing::TempFolder folder;
    fs::path file;
    core::Logger logger{file};
};

TEST(WindowsLog, RotatesInAFolderNamedWithUmlauts) {
    auto log = std::make_shared<LogInFolder>(L"C J\u00fcrgen Gr\u00f6\u00dfe");
    log->fill_up();
    // The lambda holds its own shared_ptr, so work that outlives the time limit still has a valid
    // log.
    ASSERT_TRUE(testing::finishes_within(60s, [log] { log->logger.info("nach der Drehung"); }))
        << "the logger hangs on its own lock";
    EXPECT_TRUE(fs::exists(testing::rotated_log(log->file, 1))) << "rotated under the right name";
    EXPECT_GT(fs::file_size(testing::rotated_log(log->file, 1)), core::LOG_MAX_BYTES - 200);
    EXPECT_EQ(log->logger.active_file(), log->file);
    ASSERT_TRUE(testing::finishes_within(60s, [log] { log->logger.info("und weiter"); }));
    const std::string text = testing::read_file(log->file);
    EXPECT_NE(text.find(" | nach der Drehung\n"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find(" | und weiter\n"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(log->file.parent_path())) {
        // rfind with position 0 looks only at the start of the name, so rotated files that add
        // something after it pass too.
        EXPECT_EQ(entry.path().filename().wstring().rfind(L"tevlo-news-watcher.log", 0), 0U)
            << "a stray file: " << entry.path().filename().string();
    }
}

// A log viewer that opened the log without FILE_SHARE_DELETE keeps it from
// being renamed; the log carries on in the same file until the viewer closes.
TEST(WindowsLog, AViewerThatBlocksRenamingDoesNotStopTheLog) {
    auto log = std::make_shared<LogInFolder>(L"logs");
    log->fill_up();
    HANDLE viewer = CreateFileW(log->file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
    const bool went_on = testing::finishes_within(60s, [log] {
        for (int i = 0; i < 20; ++i) {
            log->logger.info("neben dem Betrachter %s", i);
        }
    });
    // Closed before the assertion, which leaves the test on failure and would keep the handle
    // open.
    CloseHandle(viewer);
    ASSERT_TRUE(went_on) << "the logger hangs on its own lock";

    std::string text = testing::read_file(log->file);
    for (int i = 0; i < 20; ++i) {
        // The line end belongs to the search text: without it, record 1 would also be found in
        // "Betrachter 10".
        EXPECT_NE(text.find(" | neben dem Betrachter " + std::to_string(i) + "\n"), std::string::npos)
            << "record " << i << " is lost";
    }
    // Once the viewer has gone the next record rotates the full log away.
    ASSERT_TRUE(testing::finishes_within(60s, [log] { log->logger.info("nach dem Betrachter"); }));
    EXPECT_NE(testing::read_file(testing::rotated_log(log->file, 1)).find(" | neben dem Betrachter 19\n"),
              std::string::npos);
    EXPECT_NE(testing::read_file(log->file).find(" | nach dem Betrachter\n"), std::string::npos);
}

TEST(WindowsLog, TwoProcessesAppendToOneLogAndLoseNoRecord) {
    const testing::TempFolder folder;
    const fs::path file = folder.path() / L"gemeinsam.log";
    constexpr int records = 400;
    {
        core::Logger logger(file);
        testing::ChildProcess child(
            {testing::WRITE_LOG_ROLE, platform::path_to_utf8(file), std::to_string(records), "Kind"});
        child.write_byte('g');
        // The child is waited for only after this loop, so both processes can be writing at the
        // same time.
        for (int i = 0; i < records; ++i) {
            logger.info("Eltern-%s", i);
        }
        ASSERT_EQ(child.wait(), 0UL);
    }
    const std::string text = testing::read_file(file);
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0U) << "one byte-order mark, at the start";
    const std::regex record(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \| INFO \| \S+ \| (Eltern|Kind)-(\d+))");
    std::set<std::string> seen;
    // The three bytes of the mark are cut off first. A second mark further on, or two records run
    // together, would leave a line that the pattern does not match.
    for (const std::string& line : testing::lines_of(text.substr(3))) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, record)) << "a broken line: " << line;
        // A set refuses a second copy, so a doubled record fails here and a lost one in the count
        // below: 2 * 400 = 800 names.
        EXPECT_TRUE(seen.insert(parts[1].str() + "-" + parts[2].str()).second) << line;
    }
    EXPECT_EQ(seen.size(), 2U * records);
}

}  // namespace
}  // namespace tevlo::app
