// Built into the Linux unit tests and the Windows suite alike.

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "platform/append_file.h"
#include "support/bounded_run.h"
#include "support/rotated_log.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace tevlo::core {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Two programs' loggers on one log file, owned by the work that uses them, so
// a writer that hangs keeps them (and their open files) for good.
struct SharedLog {
    testing::TempFolder folder;
    fs::path file = folder.path() / "tevlo-news-watcher.log";
    Logger first{file};
    Logger second{file};
};

// Both writers wait for the lock of a full log; the one that gets it first
// rotates, and the other must write on into the new file instead of rotating
// again, which would push a nearly empty file into the backups and a full one
// out early. Two rounds: two rotations, two full backups, no record lost.
TEST(LogWriters, TwoLoggersWaitingOnAFullLogRotateItOnce) {
    auto log = std::make_shared<SharedLog>();
    const std::string filler(100, 'x');
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        platform::AppendFile holder(log->file);
        auto started = std::make_shared<std::atomic<int>>(0);
        std::optional<testing::BackgroundWork> writers[2];
        {
            // Another process fills the log up to just below its limit and
            // holds its lock while both writers arrive.
            const platform::AppendFile::Lock held(holder);
            holder.append(std::string(LOG_MAX_BYTES - 50 - holder.size() - 1, 'x') + "\n");
            for (int writer = 0; writer < 2; ++writer) {
                writers[writer].emplace([log, started, writer, round, filler] {
                    ++*started;
                    (writer == 0 ? log->first : log->second).info("Schreiber%s-%s %s", writer, round, filler);
                });
            }
            const auto give_up = std::chrono::steady_clock::now() + 30s;
            while (*started < 2 && std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(1ms);
            }
            ASSERT_EQ(*started, 2);
            // Only time for both to reach the lock; one that came late would
            // find the log rotated and prove nothing, never fail the test.
            std::this_thread::sleep_for(200ms);
        }
        for (auto& writer : writers) {
            ASSERT_TRUE(writer->ends_within(60s)) << "a writer hangs";
        }
    }

    EXPECT_FALSE(fs::exists(testing::rotated_log(log->file, 3))) << "rotated more often than the log filled up";
    std::string all;
    for (const fs::path& file : {testing::rotated_log(log->file, 2), testing::rotated_log(log->file, 1), log->file}) {
        SCOPED_TRACE(file.filename().string());
        ASSERT_TRUE(fs::exists(file));
        if (file != log->file) {
            EXPECT_GE(fs::file_size(file), LOG_MAX_BYTES - 50) << "a backup that is not the full log";
        }
        all += testing::read_file(file);
    }
    for (int round = 1; round <= 2; ++round) {
        for (int writer = 0; writer < 2; ++writer) {
            const std::string record = " | Schreiber" + std::to_string(writer) + "-" + std::to_string(round) + " ";
            EXPECT_TRUE(all.find(record) != std::string::npos) << record << "is lost";
            EXPECT_EQ(all.find(record), all.rfind(record)) << record << "is there twice";
        }
    }
}

}  // namespace
}  // namespace tevlo::core
