/*
 * Checks how log messages are formatted and what Logger leaves on disk: record layout, byte-order
 * mark, rotation, file permissions and the fallback file. Apart from the formatting test, each
 * test works in the log folder of its own LoggerTest fixture, writes through one or more Logger
 * objects and then examines the files. Thread names belong to the thread that sets them, which the
 * record test relies on.
 */
#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "platform/known_folders.h"
#include "support/temp_home.h"
#include "support/text_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <thread>

namespace tevlo::core {
namespace {

namespace fs = std::filesystem;
using testing::lines_of;
using testing::read_file;

TEST(LogFormat, FillsValuesInOrder) {
    // Booleans are written as True and False, not as 1 and 0.
    EXPECT_EQ(format_log("App-Start | aktiv=%s | autostart=%s | sound=%s | abfragen_pro_tag=%s", true, false,
                         true, 10),
              "App-Start | aktiv=True | autostart=False | sound=True | abfragen_pro_tag=10");
    EXPECT_EQ(format_log("pfad=%s | 100%% | rest=%s", fs::path("/tmp/ä"), std::string("x")),
              "pfad=/tmp/ä | 100% | rest=x");
    // A placeholder without a value stays in the text, so a wrong call still logs something
    // instead of failing.
    EXPECT_EQ(format_log("zu wenig=%s %s", 1), "zu wenig=1 %s");
}

// The members build on each other in declaration order: home must exist before dir, and dir before
// main_file. SetUp creates the folder but no log file, so each test decides what the logger finds.
class LoggerTest : public ::testing::Test {
protected:
    testing::TempHome home;
    fs::path dir = home.path() / "logs";
    fs::path main_file = dir / "tevlo-news-watcher.log";
    void SetUp() override { fs::create_directories(dir); }
};

TEST_F(LoggerTest, RecordsHaveTimeLevelThreadAndMessage) {
    {
        Logger logger(main_file);
        set_thread_name("MainThread");
        // Below the level that is written; a sixth line in the file would show that it got
        // through.
        logger.debug("unsichtbar");
        logger.info("App beendet");
        // Joining at once fixes the order of the records, so the checks can address them by index.
        std::thread([&] {
            set_thread_name("news-fetch");
            logger.warning("Abruf fehlgeschlagen | fehler=%s", "Zeitüberschreitung");
        }).join();
        std::thread([&] { logger.error("ohne Namen"); }).join();
        try {
            throw std::runtime_error("kaputt");
        } catch (...) {
            // Has to run inside the catch block, where the current exception is available. It adds
            // a second line with the exception's type and text.
            logger.exception("UI-Aufgabe fehlgeschlagen | fehler=%s", current_error_text());
        }
    }
    const std::string text = read_file(main_file);
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0U) << "a new log starts with a byte-order mark";
    const auto lines = lines_of(text.substr(3));
    ASSERT_EQ(lines.size(), 5U);
    const std::regex record(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \| (INFO|WARNING|ERROR) \| [^|]+ \| .+)");
    // The fifth line belongs to the exception and has no time, level or thread, so it is left out
    // of the pattern.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], record)) << lines[i];
    }
    // The time stamp takes 19 characters, as in "2026-01-31 08:00:00"; the rest is constant and
    // can be compared exactly.
    EXPECT_EQ(lines[0].substr(19), " | INFO | MainThread | App beendet");
    EXPECT_EQ(lines[1].substr(19), " | WARNING | news-fetch | Abruf fehlgeschlagen | fehler=Zeitüberschreitung");
    // A thread that never set a name gets a numbered one and does not inherit "MainThread".
    EXPECT_TRUE(std::regex_match(lines[2].substr(19), std::regex(R"( \| ERROR \| Thread-\d+ \| ohne Namen)")));
    EXPECT_EQ(lines[3].substr(19), " | ERROR | MainThread | UI-Aufgabe fehlgeschlagen | fehler=kaputt");
    EXPECT_EQ(lines[4], "Ausnahme std::runtime_error: kaputt");
}

TEST_F(LoggerTest, AppendsToAnExistingLogWithoutASecondMark) {
    // Each logger is a temporary that ends with its statement, so the second one opens a file that
    // already has content.
    Logger(main_file).info("eins");
    Logger(main_file).info("zwei");
    const std::string text = read_file(main_file);
    // The search starts at position 1 to skip the mark expected at the very beginning.
    EXPECT_EQ(text.find("\xEF\xBB\xBF", 1), std::string::npos);
    EXPECT_EQ(lines_of(text).size(), 2U);
}

TEST_F(LoggerTest, RotatesAtTheSizeLimitAndKeepsFiveOldFiles) {
    Logger logger(main_file);
    // 7000 of these records fill more than six files, so there are enough rotations for a sixth
    // backup to appear if old files were not dropped.
    const std::string filler(999, 'x');
    // Each record is a little over 1 KB, so a file holds fewer than 1000 of them.
    for (int i = 0; i < 7 * 1000; ++i) {
        logger.info("%s", filler);
    }
    for (int number = 1; number <= 5; ++number) {
        const fs::path old = main_file.string() + "." + std::to_string(number);
        ASSERT_TRUE(fs::exists(old)) << old;
        EXPECT_LT(fs::file_size(old), LOG_MAX_BYTES);
        // Rotation happens before a record that would no longer fit, so a backup falls short of
        // the limit by less than one record, here under 1100 bytes.
        EXPECT_GT(fs::file_size(old), LOG_MAX_BYTES - 1100);
        EXPECT_EQ(read_file(old).rfind("\xEF\xBB\xBF", 0), 0U);
    }
    EXPECT_FALSE(fs::exists(main_file.string() + ".6"));
    EXPECT_LT(fs::file_size(main_file), LOG_MAX_BYTES);
    EXPECT_EQ(read_file(main_file).rfind("\xEF\xBB\xBF", 0), 0U);
}

TEST_F(LoggerTest, EveryLogFileIsTheUsersAlone) {
    const fs::perms owner_only = fs::perms::owner_read | fs::perms::owner_write;
    // With this mask new files would normally be readable by everyone, so owner-only permissions
    // must come from the logger itself. The mask applies to the whole process and is restored
    // before the assertions, which can leave the test early.
    const mode_t before = ::umask(022);
    // A log an earlier version left readable by others.
    std::ofstream(main_file, std::ios::binary) << "\xEF\xBB\xBF";
    fs::permissions(main_file, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    {
        Logger logger(main_file);
        const std::string filler(999, 'x');
        // 1100 records exceed one file, so the log that began with wide permissions becomes the
        // backup and is checked as well.
        for (int i = 0; i < 1100; ++i) {
            logger.info("%s", filler);
        }
    }
    const fs::path other = dir / "anderes.log";
    Logger(other).info("neu angelegt");
    ::umask(before);

    const fs::path rotated = main_file.string() + ".1";
    ASSERT_TRUE(fs::exists(rotated));
    EXPECT_EQ(fs::status(rotated).permissions(), owner_only);
    EXPECT_EQ(fs::status(main_file).permissions(), owner_only);
    EXPECT_EQ(fs::status(other).permissions(), owner_only);
}

TEST_F(LoggerTest, ALogThatCannotBeOpenedFallsBackToAPerProcessFile) {
    // Permissions would not do for this, since root can open files regardless of them.
    fs::create_directories(main_file);  // a folder in the log's place cannot be opened as a file
    Logger logger(main_file);
    logger.info("weiter");
    const fs::path fallback = dir / ("tevlo-news-watcher-" + std::to_string(platform::process_id()) + ".log");
    EXPECT_EQ(logger.active_file(), fallback);
    // The fallback file starts with its own byte-order mark, three bytes long.
    const auto lines = lines_of(read_file(fallback).substr(3));
    // The warning about the switch comes first, then the record itself, so nothing logged is lost.
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_NE(lines[0].find(" | WARNING | "), std::string::npos);
    EXPECT_NE(lines[0].find("Primaere Logdatei ist gesperrt; Ersatz-Logdatei aktiv | primaer=" + main_file.string() +
                            " | ersatz=" + fallback.string() + " | fehler="),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("weiter"), std::string::npos);
}

TEST_F(LoggerTest, WithoutAnyWritableFileRecordsAreDropped) {
    // The fallback would be in the same folder, so neither file can be opened. The logger does not
    // create the folder, and neither constructing it nor logging may throw.
    fs::remove_all(dir);
    Logger logger(main_file);
    logger.info("ins Leere");
    EXPECT_TRUE(logger.active_file().empty());
}

}  // namespace
}  // namespace tevlo::core
