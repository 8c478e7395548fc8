/*
 * Checks the current-user registry hive from two sides: through its own calls and through the JSON
 * file it keeps in the config folder of a temporary home. Many tests write with one hive object
 * and read with a new one, so what they compare has passed through the file and not just through
 * memory. Others plant their own bytes at the file's path first, to see how damage, unusable
 * entries and leftover temp files are treated. Warnings collect in one list in the fixture, and
 * the last test forks two writers that save to the same file.
 */
#include "platform/registry_hive.h"

#include "platform/fork_pipe.h"
#include "platform/registry_name_cases.h"
#include "support/temp_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tevlo::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

const std::string app_key = "Software\\TevloSoftware\\Tevlo News Watcher";

// Binary mode and stream iterators keep blanks and line breaks. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the folder first, as a test may plant a file before a hive has saved one. The unnamed
// stream closes at the end of its statement, so the text is in the file on return.
void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> names_of(const std::vector<NamedValue>& values) {
    std::vector<std::string> names;
    for (const auto& [name, value] : values) {
        names.push_back(name);
    }
    return names;
}

// The hives a test opens share one file and one list of warnings, so an expected count covers all
// of them. The warning callback points back to the fixture, so a hive must not outlive it.
class RegistryHiveTest : public ::testing::Test {
protected:
    // A new hive object each time, as another process would see the file.
    std::unique_ptr<RegistryHive> open() {
        return open_current_user_hive([this](const std::string& text) { warnings.push_back(text); });
    }
    fs::path file() const { return home.config_dir() / "TevloSoftware" / "registry.json"; }

    testing::TempHome home;
    std::vector<std::string> warnings;
};

TEST_F(RegistryHiveTest, ValuesOfEveryTypeComeBackUnchanged) {
    const std::vector<NamedValue> values = testing::values_of_every_type();
    open()->write_values(app_key, values);

    auto hive = open();
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(name);
        EXPECT_EQ(hive->read_value(app_key, name), value);
    }
    // Comparing the whole list also fixes order and count, so a doubled or moved value fails here
    // even when the lookups by name pass.
    EXPECT_EQ(hive->enumerate_values(app_key), values);
    EXPECT_EQ(hive->read_value(app_key, "Max")->type(), RegType::Dword);
    EXPECT_EQ(hive->read_value(app_key, "Text")->type(), RegType::Sz);
    EXPECT_EQ(hive->read_value(app_key, "AllBytes")->type(), RegType::Binary);
}

TEST_F(RegistryHiveTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    open()->write_value("Software\\Tevlo", "IsActive", RegValue::dword(1));
    // ISACTIVE finds IsActive in the key written above and replaces 1 with 2. Überblick is new,
    // and its spelling is the one that stays when üBERBLICK writes "b" over "a".
    open()->write_values("SOFTWARE\\tevlo", {{"ISACTIVE", RegValue::dword(2)}, {"Überblick", RegValue::text("a")}});
    open()->write_value("software\\TEVLO", "üBERBLICK", RegValue::text("b"));

    auto hive = open();
    EXPECT_EQ(hive->read_value("sOfTwArE\\tEvLo", "isactive"), RegValue::dword(2));
    EXPECT_EQ(hive->read_value("Software\\Tevlo", "ÜBERBLICK"), RegValue::text("b"));
    EXPECT_THAT(names_of(hive->enumerate_values("software\\tevlo")), ElementsAre("IsActive", "Überblick"));

    hive->delete_value("SOFTWARE\\TEVLO", "isACTIVE");
    EXPECT_THAT(names_of(hive->enumerate_values("Software\\Tevlo")), ElementsAre("Überblick"));

    // The calls do not show how a key path is spelled, so the file itself is parsed. Three
    // spellings of the path must have left one entry per level, as first written.
    const Json doc = Json::parse(read_text(file()));
    std::vector<std::string> keys;
    for (const auto& [key, values] : doc["keys"].items()) {
        keys.push_back(key);
    }
    EXPECT_THAT(keys, ElementsAre("Software", "Software\\Tevlo"));
}

TEST_F(RegistryHiveTest, NamesMatchLetterByLetterAsWindowsComparesThem) {
    testing::expect_names_compared_as_windows_does(*open(), "Software\\Tevlo");
}

TEST_F(RegistryHiveTest, ValuesKeepTheirOrderWhenUpdated) {
    // The values go in as c, a, b, so a store sorted by name would fail. Rewriting a as text
    // changes its type but not its place.
    auto hive = open();
    hive->write_value(app_key, "c", RegValue::dword(1));
    hive->write_values(app_key, {{"a", RegValue::dword(2)}, {"b", RegValue::dword(3)}});
    hive->write_value(app_key, "a", RegValue::text("changed"));
    EXPECT_THAT(names_of(hive->enumerate_values(app_key)), ElementsAre("c", "a", "b"));

    // A deleted value loses its place: c was first and stands last once it is written again.
    hive->delete_value(app_key, "c");
    hive->write_value(app_key, "c", RegValue::dword(4));
    EXPECT_EQ(hive->enumerate_values(app_key),
              (std::vector<NamedValue>{
                  {"a", RegValue::text("changed")}, {"b", RegValue::dword(3)}, {"c", RegValue::dword(4)}}));
}

TEST_F(RegistryHiveTest, MissingKeysAndValuesAreAbsentAndDeletingThemIsFine) {
    auto hive = open();
    EXPECT_FALSE(hive->key_exists(app_key));
    EXPECT_EQ(hive->read_value(app_key, "IsActive"), std::nullopt);
    EXPECT_TRUE(hive->enumerate_values(app_key).empty());
    EXPECT_NO_THROW(hive->delete_value(app_key, "IsActive"));
    EXPECT_FALSE(fs::exists(file())) << "nothing to delete, nothing to write";

    hive->write_value(app_key, "Kept", RegValue::dword(7));
    EXPECT_NO_THROW(hive->delete_value(app_key, "IsActive"));
    EXPECT_EQ(hive->read_value(app_key, "IsActive"), std::nullopt);
    EXPECT_EQ(hive->read_value(app_key, "Kept"), RegValue::dword(7));
    EXPECT_EQ(hive->read_value("Software\\Other", "Kept"), std::nullopt);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RegistryHiveTest, CreatingAKeyCreatesItsParents) {
    auto hive = open();
    hive->create_key(app_key);
    // The repeat must change nothing. The next path spells the parents in another case and has to
    // find the existing ones instead of adding a second pair.
    hive->create_key(app_key);
    hive->create_key("software\\tevlosoftware\\Other");

    for (const char* key : {"Software", "software\\TEVLOSOFTWARE", "Software\\TevloSoftware\\tevlo news watcher",
                            "Software\\TevloSoftware\\Other"}) {
        EXPECT_TRUE(hive->key_exists(key)) << key;
    }
    // "Soft" and "Software\\Tevlo" are beginnings of paths that exist, so a lookup by text prefix
    // would wrongly find them. The last path lies below an existing key but was not created
    // itself.
    for (const char* key : {"Soft", "Software\\Tevlo", "Software\\TevloSoftware\\Tevlo News Watcher\\Sub"}) {
        EXPECT_FALSE(hive->key_exists(key)) << key;
    }
    EXPECT_TRUE(hive->enumerate_values("Software").empty());

    // Parts that exist already keep their spelling.
    const Json doc = Json::parse(read_text(file()));
    std::vector<std::string> keys;
    for (const auto& [key, values] : doc["keys"].items()) {
        keys.push_back(key);
        EXPECT_TRUE(values.empty());
    }
    EXPECT_THAT(keys, ElementsAre("Software", "Software\\TevloSoftware", app_key, "Software\\TevloSoftware\\Other"));
}

TEST_F(RegistryHiveTest, FileIsReadableJsonWithTypedValues) {
    open()->write_values(app_key, {{"IsActive", RegValue::dword(1)},
                                   {"ArticlesJson", RegValue::text("[\"Größe\"]")},
                                   {"Blob", RegValue::binary({0x02, 0xAB, 0x00, 0xFF})}});

    const std::string text = read_text(file());
    // ordered_json compares members in sequence, so this also fixes that parents stand before
    // their child and values keep the order of writing. Binary data is two lower-case hex digits
    // per byte: 02 AB 00 FF becomes 02ab00ff.
    const Json expected = {
        {"format", "tevlo-registry-hive"},
        {"version", 1},
        {"keys",
         {{"Software", Json::object()},
          {"Software\\TevloSoftware", Json::object()},
          {app_key,
           {{"IsActive", {{"type", "REG_DWORD"}, {"value", 1}}},
            {"ArticlesJson", {{"type", "REG_SZ"}, {"value", "[\"Größe\"]"}}},
            {"Blob", {{"type", "REG_BINARY"}, {"value", "02ab00ff"}}}}}}},
    };
    EXPECT_EQ(Json::parse(text), expected);
    EXPECT_THAT(text, HasSubstr("\n  \"format\": \"tevlo-registry-hive\",\n"));
    EXPECT_THAT(text, HasSubstr("Größe")) << "non-ASCII text is written as it is";
}

TEST_F(RegistryHiveTest, DamagedFileIsPutAsideWithOneWarningAndReadsAsEmpty) {
    // The cases go from the outside in: incomplete JSON, a top level that is no object, a wrong or
    // missing format, another version, then wrong types for the key list, a key, a value and its
    // type. One such place condemns the whole file, unlike a value whose type is a string the hive
    // does not know.
    const std::vector<std::string> damaged = {
        "",
        "not json {",
        R"({"format": "tevlo-registry-hive", "version": 1, "keys": {})",
        R"([1, 2])",
        R"({"format": "other", "version": 1, "keys": {}})",
        R"({"version": 1, "keys": {}})",
        R"({"format": "tevlo-registry-hive", "version": 2, "keys": {}})",
        R"({"format": "tevlo-registry-hive", "version": 1, "keys": []})",
        R"({"format": "tevlo-registry-hive", "version": 1, "keys": {"A": 5}})",
        R"({"format": "tevlo-registry-hive", "version": 1, "keys": {"A": {"v": 5}}})",
        R"({"format": "tevlo-registry-hive", "version": 1, "keys": {"A": {"v": {"value": 5}}}})",
        R"({"format": "tevlo-registry-hive", "version": 1, "keys": {"A": {"v": {"type": 4, "value": 5}}}})",
        // The parser calls a number beyond a double out of range, not a syntax error.
        R"({"format": "tevlo-registry-hive", "version": 1, "keys": {"A": {"v": {"type": "REG_DWORD", "value": 1e400}}}})",
        // Writing back a value nested this deep would overflow the stack.
        R"({"format": "tevlo-registry-hive", "version": 1, "keys": {"A": {"v": {"type": "REG_SZ", "value": )" +
            std::string(100000, '[') + std::string(100000, ']') + "}}}}",
    };
    const fs::path aside = file().string() + ".corrupt";
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        warnings.clear();
        write_text(file(), text);
        // The .corrupt name is already taken, so putting the new file aside has to replace the
        // older one.
        write_text(aside, "an older damaged file");

        auto hive = open();
        EXPECT_FALSE(hive->key_exists("A"));
        EXPECT_TRUE(hive->enumerate_values("A").empty());
        // Opening and two reads give one warning, since after the file has been moved away there
        // is nothing left to complain about.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_THAT(warnings[0],
                    HasSubstr("Registrierungsdatei beschädigt, beiseitegelegt | datei=" + file().string()));
        EXPECT_THAT(warnings[0], HasSubstr("| fehler="));
        EXPECT_EQ(read_text(aside), text);
        EXPECT_FALSE(fs::exists(file()));

        hive->write_value("A", "v", RegValue::dword(5));
        EXPECT_EQ(open()->read_value("A", "v"), RegValue::dword(5));
        EXPECT_EQ(warnings.size(), 1u);
    }
}

TEST_F(RegistryHiveTest, WritingOverADamagedFilePutsItAsideFirst) {
    write_text(file(), "{broken");
    open()->write_value(app_key, "IsActive", RegValue::dword(1));

    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(read_text(file().string() + ".corrupt"), "{broken");
    EXPECT_EQ(open()->read_value(app_key, "IsActive"), RegValue::dword(1));
}

TEST_F(RegistryHiveTest, UnreadableValuesAreAbsentButKept) {
    // Ten entries, of which two can be used. 4294967296 is one more than the largest 32-bit
    // number, and "abc" is three digits, so one and a half bytes. The other six have an unknown
    // type or a value that does not fit their type. Hex digits are read in either case.
    write_text(file(), R"({"format": "tevlo-registry-hive", "version": 1, "keys": {"K": {
        "Good": {"type": "REG_DWORD", "value": 3},
        "Qword": {"type": "REG_QWORD", "value": 3},
        "Negative": {"type": "REG_DWORD", "value": -1},
        "TooBig": {"type": "REG_DWORD", "value": 4294967296},
        "Fraction": {"type": "REG_DWORD", "value": 1.5},
        "DwordText": {"type": "REG_DWORD", "value": "1"},
        "SzNumber": {"type": "REG_SZ", "value": 1},
        "NotHex": {"type": "REG_BINARY", "value": "zz"},
        "OddHex": {"type": "REG_BINARY", "value": "abc"},
        "UpperHex": {"type": "REG_BINARY", "value": "0A0b"}}}})");

    auto hive = open();
    EXPECT_EQ(hive->enumerate_values("K"), (std::vector<NamedValue>{{"Good", RegValue::dword(3)},
                                                                    {"UpperHex", RegValue::binary({0x0a, 0x0b})}}));
    EXPECT_EQ(hive->read_value("K", "TooBig"), std::nullopt);

    // A write saves the whole file again and must carry along the eight entries that could not be
    // read: ten before plus New makes 11.
    hive->write_value("K", "New", RegValue::dword(1));
    const Json doc = Json::parse(read_text(file()));
    EXPECT_EQ(doc["keys"]["K"].size(), 11u);
    EXPECT_EQ(doc["keys"]["K"]["Qword"]["type"], "REG_QWORD");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RegistryHiveTest, OpeningRemovesWhatSavesCutOffByAKillLeftBehind) {
    open()->write_values(app_key, {{"RequestsPerDay", RegValue::dword(20)}});
    // As a kill a moment ago leaves them; no save holds the lock now.
    write_text(file().string() + ".tmp-Ab3xYz", "{\"format\": ");
    write_text(file().string() + ".tmp-Zz9Qq1", "");
    write_text(file().parent_path() / "andere.json.tmp-Ab3xYz", "{}");

    // Opening alone must do the cleaning, as the files are checked before anything is read or
    // written through this hive.
    auto hive = open();
    EXPECT_FALSE(fs::exists(file().string() + ".tmp-Ab3xYz"));
    EXPECT_FALSE(fs::exists(file().string() + ".tmp-Zz9Qq1"));
    EXPECT_TRUE(fs::exists(file().parent_path() / "andere.json.tmp-Ab3xYz")) << "another file's temp file stays";
    EXPECT_EQ(hive->read_value(app_key, "RequestsPerDay"), RegValue::dword(20));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RegistryHiveTest, InputOutputFailuresNameTheFileAndTheCause) {
    auto hive = open();
    // A plain file where the folder should be.
    write_text(file().parent_path(), "");
    try {
        hive->write_value(app_key, "IsActive", RegValue::dword(1));
        FAIL() << "no error";
    } catch (const RegistryError& error) {
        EXPECT_THAT(error.what(), HasSubstr("datei=" + file().parent_path().string()));
        EXPECT_THAT(error.what(), HasSubstr("fehler="));
    }

    // Linux lets a folder be opened for reading, but reading from it fails with EISDIR. This has
    // to come out as an error: taken for a missing file, it would pass for an empty hive.
    fs::remove(file().parent_path());
    fs::create_directories(file());
    EXPECT_THROW(hive->write_value(app_key, "IsActive", RegValue::dword(1)), RegistryError);
    try {
        hive->read_value(app_key, "IsActive");
        FAIL() << "no error";
    } catch (const RegistryError& error) {
        EXPECT_THAT(error.what(), HasSubstr("datei=" + file().string()));
        EXPECT_THAT(error.what(), HasSubstr(std::strerror(EISDIR)));
    }
    EXPECT_THROW(hive->create_key(""), RegistryError);
    EXPECT_THROW(hive->write_value(app_key, "Bad", RegValue::text("\xff")), RegistryError);
}

// Both children save to one file. If both started from the same old content, the later save would
// drop the other's value. With 25 different names from each child, the shared key must end up with
// 50 values and each child's own key with 25.
TEST_F(RegistryHiveTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int writes = 25;
    testing::ForkPipe start;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child must close its copy of the write end, or the pipe would never end and
            // read_byte would wait for ever.
            start.close_write();
            start.read_byte();
            int status = 0;
            try {
                auto hive = open_current_user_hive({});
                const std::string own_key = "Software\\Race\\Child" + std::to_string(child);
                for (int i = 0; i < writes; ++i) {
                    const std::string name = "p" + std::to_string(child) + "-" + std::to_string(i);
                    hive->write_value("Software\\Race", name, RegValue::dword(static_cast<std::uint32_t>(i)));
                    hive->write_value(own_key, name, RegValue::text(name));
                }
            } catch (...) {
                status = 1;
            }
            // _exit skips the destructors and the rest of the test run, which belong to the
            // parent. An exception arrives there as status 1.
            _exit(status);
        }
        children.push_back(pid);
    }
    // Closing the pipe lets both start at the same moment.
    start.close_write();
    // Both children must have ended before the file is looked at, or the counts could be taken
    // halfway.
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }

    EXPECT_NO_THROW(Json::parse(read_text(file())));
    auto hive = open();
    EXPECT_EQ(hive->enumerate_values("Software\\Race").size(), 2u * writes);
    for (int child = 0; child < 2; ++child) {
        const std::string own_key = "Software\\Race\\Child" + std::to_string(child);
        EXPECT_EQ(hive->enumerate_values(own_key).size(), static_cast<size_t>(writes));
        for (int i = 0; i < writes; ++i) {
            const std::string name = "p" + std::to_string(child) + "-" + std::to_string(i);
            EXPECT_EQ(hive->read_value("Software\\Race", name), RegValue::dword(static_cast<std::uint32_t>(i)));
            EXPECT_EQ(hive->read_value(own_key, name), RegValue::text(name));
        }
    }
    for (const auto& entry : fs::directory_iterator(file().parent_path())) {
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr(".tmp-")));
    }
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace tevlo::platform
