/*
 * Checks the files behind a support report: their names, the zip with the snapshot, log and
 * archive, the mail draft that carries the zip, and the removal of old reports. The tests write
 * real files into a temporary home and read them back with independent tools: libzip, unzip and
 * Python's mail parser. The zip has to be written before the draft, because the draft embeds its
 * bytes. Failures are expected as a ReportError whose text names the cause in German.
 */
#include "report/report_files.h"

#include "report/support_mail.h"
#include "support/run_program.h"
#include "support/temp_home.h"
#include "support/text_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <fstream>
#include <set>

namespace tevlo::report {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

// One zip entry in comparable form. A list of these checks names, contents, compression and order
// in a single comparison.
struct Member {
    std::string name;
    std::string bytes;
    bool deflated = false;
    bool operator==(const Member&) const = default;
};

// The members as libzip reads them back.
std::vector<Member> members_of(const fs::path& zip_path) {
    int error = 0;
    // The consistency flag makes libzip compare the central directory with the local headers, so a
    // damaged archive already fails at opening.
    zip_t* archive = zip_open(zip_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        ADD_FAILURE() << "libzip cannot open " << zip_path << ": " << error;
        // The tests expect at least one member, so the empty list makes their comparison fail as
        // well.
        return {};
    }
    std::vector<Member> members;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat);
        // The size in the entry's data is the uncompressed one, so the buffer holds the whole
        // content after reading.
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        members.push_back({stat.name, bytes, stat.comp_method == ZIP_CM_DEFLATE});
    }
    zip_close(archive);
    return members;
}

// The paths are names to begin with: neither the files nor the log folder exist until a test
// creates them, which is how the missing-file cases arise.
class ReportFiles : public ::testing::Test {
protected:
    testing::TempHome home;
    fs::path log_file = home.path() / "logs" / "tevlo-news-watcher.log";
    fs::path archive_file = home.path() / "archivierte-eintraege.json";
    fs::path zip_path = home.path() / "bericht.zip";
};

TEST_F(ReportFiles, NamesCarryTheLocalTimeToTheSecond) {
    const local_seconds moment = local_days{year{2026} / June / 5} + hours(14) + minutes(3) + seconds(9);
    // Midnight on the first of January shows that month, day and time keep their leading zeros,
    // which also makes the names sort by time.
    EXPECT_EQ(report_file_name(local_days{year{2027} / January / 1}, ".eml"),
              "tevlo-news-watcher-fehlerbericht-20270101-000000.eml");
    EXPECT_EQ(report_file_name(moment, ".zip"), "tevlo-news-watcher-fehlerbericht-20260605-140309.zip");
}

TEST_F(ReportFiles, OnlyTheNewestReportsStayAndOtherFilesAreLeftAlone) {
    const fs::path dir = home.path() / "fehlerberichte";
    fs::create_directories(dir / "tevlo-news-watcher-fehlerbericht-20200101-000000.zip");  // a folder, not a report
    // Each of these misses the pattern in one respect: no report name at all, the wrong extension,
    // or the wrong prefix.
    const std::vector<std::string> others = {"notizen.txt", "tevlo-news-watcher-fehlerbericht-20200101-000000.txt",
                                             "anderer-fehlerbericht-20200101-000000.zip"};
    for (const std::string& name : others) {
        std::ofstream(dir / name) << "x";
    }
    const local_seconds first = local_days{year{2026} / June / 5} + hours(14);
    std::vector<std::string> stamps;
    // The last three moments are 14:00 plus 500, 550 and 600 minutes: 22:20, 23:10 and midnight of
    // the next day. The newest report thus has the smallest time of day, and sorting by time
    // without the date would delete it.
    for (int i = 0; i < 13; ++i) {
        // A report made at 14:00 + i * 50 min, so the day changes in between;
        // the draft of the third newest is missing.
        const local_seconds moment = first + minutes(50 * i);
        std::ofstream(dir / report_file_name(moment, ".zip")) << "zip";
        // A report without its draft must still count as one report and must not shift the bound.
        if (i != 10) {
            std::ofstream(dir / report_file_name(moment, ".eml")) << "eml";
        }
    }

    // The bound counts reports, not files. Thirteen zips and twelve drafts make 25 files; the
    // three newest reports keep three zips and two drafts, so 20 files go.
    EXPECT_EQ(remove_old_reports(dir, 3), 20U);

    std::set<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        left.insert(entry.path().filename().string());
    }
    std::set<std::string> expected(others.begin(), others.end());
    // The folder carries a valid and very old report name, yet it must survive because it is not a
    // file.
    expected.insert("tevlo-news-watcher-fehlerbericht-20200101-000000.zip");
    for (const char* stamp : {"20260605-231000.zip", "20260605-231000.eml", "20260606-000000.zip",
                              "20260606-000000.eml", "20260605-222000.zip"}) {
        expected.insert(std::string("tevlo-news-watcher-fehlerbericht-") + stamp);
    }
    EXPECT_EQ(left, expected);
    EXPECT_EQ(remove_old_reports(dir, 3), 0U) << "three reports are within the bound";
}

TEST_F(ReportFiles, TheZipHoldsTheSnapshotThenTheFilesThatExistEveryOneDeflated) {
    // Neither the log nor the archive exists yet, and that is no error: the zip then holds the
    // snapshot alone.
    write_report_zip(zip_path, "Programm: Tevlo News Watcher\n", log_file, archive_file);
    EXPECT_EQ(members_of(zip_path), (std::vector<Member>{{"registry.txt", "Programm: Tevlo News Watcher\n", true}}));

    fs::create_directories(log_file.parent_path());
    // The literal is split after the byte order mark because the digits of the date would
    // otherwise be read as part of the last hex escape. The mark must reach the zip unchanged.
    const std::string log_text = "\xEF\xBB\xBF" "2026-12-15 09:05:00 | INFO | MainThread | App-Start\n";
    std::ofstream(log_file, std::ios::binary) << log_text;
    std::ofstream(archive_file, std::ios::binary) << "[{\"title\": \"Fähre\"}]";
    // A second report in the same second replaces the first.
    write_report_zip(zip_path, "neu\n", log_file, archive_file);
    EXPECT_EQ(members_of(zip_path), (std::vector<Member>{{"registry.txt", "neu\n", true},
                                                         {"tevlo-news-watcher.log", log_text, true},
                                                         {"archivierte-eintraege.json", "[{\"title\": \"Fähre\"}]", true}}));
    // A second reader tests the checksums of all entries, independent of the library used above.
    const testing::ProgramResult check = testing::run_program({"unzip", "-t", zip_path.string()});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("No errors detected"), std::string::npos) << check.output;
}

// They carry the settings, the log and the archive, which are the user's alone.
TEST_F(ReportFiles, TheZipAndTheDraftAreTheUsersAlone) {
    const fs::path draft = home.path() / "bericht.eml";
    // With this mask a file created in the ordinary way would be readable by group and others, so
    // the narrow permissions must come from the writers themselves. The mask belongs to the whole
    // process and is put back at the end.
    const mode_t before = ::umask(022);
    for (const char* what : {"new", "replacing a report of the same second that others may read"}) {
        SCOPED_TRACE(what);
        write_report_zip(zip_path, "x\n", log_file, archive_file);
        write_mail_draft(draft, {.to = "a@b.example", .subject = "s", .body = "b", .attachment = zip_path});
        for (const fs::path& file : {zip_path, draft}) {
            EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write) << file;
            // Opens both files to others for the second round, which shows that replacing an
            // existing file does not inherit its wider permissions.
            fs::permissions(file, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
        }
    }
    ::umask(before);
    EXPECT_EQ(members_of(zip_path), (std::vector<Member>{{"registry.txt", "x\n", true}}));
}

TEST_F(ReportFiles, AFolderThatCannotBeWrittenFailsWithTheReason) {
    // A file where the folder should be stops every user, root included.
    std::ofstream(home.path() / "kein-ordner") << "x";
    const fs::path folder = home.path() / "kein-ordner";
    EXPECT_THROW(write_report_zip(folder / "bericht.zip", "x\n", log_file, archive_file), ReportError);
    // A valid attachment leaves the unwritable target as the one reason for the draft to fail.
    write_report_zip(zip_path, "x\n", log_file, archive_file);
    // Caught by hand instead of with EXPECT_THROW because the message is checked too.
    try {
        write_mail_draft(folder / "bericht.eml",
                         {.to = "a@b.example", .subject = "s", .body = "b", .attachment = zip_path});
        ADD_FAILURE() << "the draft was written";
    } catch (const ReportError& error) {
        EXPECT_NE(std::string(error.what()).find("E-Mail-Entwurf konnte nicht geschrieben werden"), std::string::npos)
            << error.what();
    }
    // Here the target can be written and the attachment is at fault: its path runs through a plain
    // file, so it cannot exist.
    EXPECT_THROW(write_mail_draft(home.path() / "bericht.eml",
                                  {.to = "a@b.example", .subject = "s", .body = "b", .attachment = folder / "z.zip"}),
                 ReportError)
        << "a missing attachment";
}

TEST_F(ReportFiles, ALogThatCannotBeReadFailsWithTheReasonInGermanWords) {
    // A folder in place of the log does exist, so it must not be skipped like a missing file; the
    // report fails and names the path and the cause.
    fs::create_directories(log_file);
    try {
        write_report_zip(zip_path, "x\n", log_file, archive_file);
        ADD_FAILURE() << "the report was written";
    } catch (const ReportError& error) {
        EXPECT_EQ(std::string(error.what()), log_file.string() + " konnte nicht gelesen werden: ist ein Ordner");
    }
}

// A mail parser of another make reads the draft back: the headers, the text
// and the attachment's bytes.
TEST_F(ReportFiles, TheDraftIsAnUnsentMimeMailWithTheZipAttached) {
    fs::create_directories(log_file.parent_path());
    std::ofstream(log_file, std::ios::binary) << std::string(50000, 'x') << "\n";
    write_report_zip(zip_path, "Programm: Tevlo News Watcher\n", log_file, archive_file);
    const fs::path draft = home.path() / "bericht.eml";
    write_mail_draft(draft, {.to = "support@tevlo-software.example",
                             .subject = support_mail_subject(),
                             .body = support_mail_body_text(),
                             .attachment = zip_path});

    const std::string raw = testing::read_file(draft);
    // Mail lines end in carriage return plus line feed, so each line feed needs its partner before
    // it. Testing the position first keeps the access from reaching in front of the text.
    for (std::size_t at = raw.find('\n'); at != std::string::npos; at = raw.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && raw[at - 1] == '\r') << "a bare line feed at byte " << at;
    }
    const fs::path extracted = home.path() / "anhang.zip";
    // The script writes the decoded attachment to the second path and prints everything else as
    // JSON. Format defects found by the parser are counted for the message and its parts together.
    const testing::ProgramResult parsed = testing::run_program({"python3", "-c", R"(
import email, email.policy, json, sys
with open(sys.argv[1], 'rb') as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
parts = list(message.iter_parts())
with open(sys.argv[2], 'wb') as f:
    f.write(parts[1].get_payload(decode=True))
print(json.dumps({
    'to': message['To'], 'subject': message['Subject'], 'unsent': message['X-Unsent'],
    'type': message.get_content_type(), 'defects': len(message.defects) + sum(len(p.defects) for p in parts),
    'parts': [[p.get_content_type(), p.get_content_charset(), p.get_filename(), p.get_content_disposition()]
              for p in parts],
    'text': parts[0].get_content(),
}))
)", draft.string(), extracted.string()});
    // Has to stop the test here, since the output of a failed script is not JSON and could not be
    // parsed below.
    ASSERT_EQ(parsed.status, 0) << parsed.output;
    const auto mail = nlohmann::json::parse(parsed.output);
    EXPECT_EQ(mail["to"], "support@tevlo-software.example");
    EXPECT_EQ(mail["subject"], "Fehlerbericht Tevlo News Watcher");
    EXPECT_EQ(mail["unsent"], "1");
    EXPECT_EQ(mail["type"], "multipart/mixed");
    EXPECT_EQ(mail["defects"], 0);
    // The order matters: text first, attachment second. The text part has no file name, and the
    // zip has no character set.
    EXPECT_EQ(mail["parts"], nlohmann::json::parse(R"([["text/plain", "utf-8", null, null],
        ["application/zip", null, "bericht.zip", "attachment"]])"));
    EXPECT_EQ(mail["text"].get<std::string>(), support_mail_body_text()) << "umlauts and line ends survive";
    // Comparing the extracted bytes with the zip on disk proves that the attachment's encoding
    // loses nothing.
    EXPECT_EQ(testing::read_file(extracted), testing::read_file(zip_path));
}

}  // namespace
}  // namespace tevlo::report
