/*
 * Checks how settings are corrected, stored and read back. The first tests call the correcting
 * functions directly with tables of input and result. The others put raw values into a file hive,
 * let a store load or save, and then read the raw values again, because a load also writes the
 * corrected values back. The last part covers a settings folder without write permission, in a
 * child process of its own.
 */
#include "settings/app_settings.h"
#include "settings/registry_store.h"
#include "settings/registry_store_cases.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tevlo::settings {
namespace {

using platform::RegValue;

// Counts between the steps go up to the next one: 7 becomes 10, 25 becomes 30, 31 becomes 50 and
// 51 becomes 100. Anything under 6, negative numbers included, ends at 6, and 500 ends at 100.
TEST(SettingsCorrection, TimelineEntryCount) {
    const std::vector<std::pair<long long, int>> cases = {
        {0, 6}, {-4, 6}, {5, 6}, {6, 6}, {7, 10}, {25, 30}, {30, 30}, {31, 50}, {51, 100}, {100, 100}, {500, 100},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(sanitize_timeline_entry_count(value), expected) << value;
    }
}

// Text that is missing, broken or not a list gives all topics, but a valid empty list stays empty:
// the user may have switched every topic off. Inside a list, unknown names and items that are not
// text are skipped, so a name in a nested list does not count.
TEST(SettingsCorrection, ActiveTopics) {
    const core::TopicSet all = {core::Topic::news, core::Topic::jobs, core::Topic::homes, core::Topic::meetings, core::Topic::comments};
    const std::vector<std::pair<std::optional<std::string>, core::TopicSet>> cases = {
        {std::nullopt, all},
        {"[\"jobs\", \"Wetter\", \"news\"]", {core::Topic::news, core::Topic::jobs}},
        {"[]", {}},
        {"[\"news\"", all},
        {"{\"news\": true}", all},
        {"[1, null, \"homes\", [\"jobs\"]]", {core::Topic::homes}},
        {"", all},
    };
    for (const auto& [stored, expected] : cases) {
        EXPECT_EQ(sanitize_active_timeline_topics(stored), expected) << stored.value_or("<none>");
    }
    // The topics are given out of order here, yet the text has news, homes, comments, so the same
    // choice always gives the same stored text.
    EXPECT_EQ(active_topics_json({core::Topic::comments, core::Topic::homes, core::Topic::news}), "[\"news\", \"homes\", \"comments\"]");
}

// An entry is spurious when its category is meetings and its title has Sitzungsraum as a whole
// word, in any case, without also naming a meeting. "Sitzung des Bauausschusses im Sitzungsraum"
// has both words and stays; the same room in a job title stays because of its category.
TEST(SettingsCorrection, SpuriousMeetingEntries) {
    struct Case {
        std::string category;
        std::string title;
        bool spurious;
    };
    const std::vector<Case> cases = {
        {"meetings", "Neuer Sitzungsraum im Rathaus", true},
        {"meetings", "SITZUNGSRAUM 2 gesperrt", true},
        {"meetings", "Sitzung des Bauausschusses im Sitzungsraum", false},
        {"meetings", "Sitzung der Gemeindevertretung", false},
        {"meetings", "Sitzungsraumbelegung", false},  // not the whole word
        {"meetings", "Großer_Sitzungsraum", false},   // the underscore joins words
        {"jobs", "Reinigungskraft für den Sitzungsraum", false},
    };
    for (const auto& [category, title, spurious] : cases) {
        news::ServiceEntry entry;
        entry.category = category;
        entry.title = title;
        EXPECT_EQ(news::is_spurious_meeting_entry(entry), spurious) << title;
    }
}

class RegistryStoreTest : public ::testing::Test {
protected:
    testing::TempHome home;
    std::filesystem::path file = home.path() / "registry.json";
    std::string key = std::string(core::REGISTRY_APP_KEY);

    // Each helper opens the file again, so a test sees only what was really stored.
    std::unique_ptr<platform::RegistryHive> hive() { return platform::open_file_hive(file, [](const std::string&) {}); }
    RegistryStore store() { return RegistryStore(hive()); }
    // Goes past the store, so wrong types and out-of-range numbers reach the file uncorrected.
    void put(const std::string& name, RegValue value) { hive()->write_value(key, name, std::move(value)); }
    std::optional<RegValue> stored(const std::string& name) { return hive()->read_value(key, name); }
};

// Counts how often the settings go to the hive; everything else is the file hive's.
struct CountingHive : platform::RegistryHive {
    explicit CountingHive(std::unique_ptr<platform::RegistryHive> inner) : inner_(std::move(inner)) {}
    void create_key(const std::string& k) override { inner_->create_key(k); }
    bool key_exists(const std::string& k) override { return inner_->key_exists(k); }
    std::optional<RegValue> read_value(const std::string& k, const std::string& n) override {
        // Single reads and whole listings count alike; key_exists and the changing methods do not
        // count.
        ++reads;
        return inner_->read_value(k, n);
    }
    void write_values(const std::string& k, const std::vector<platform::NamedValue>& v) override {
        inner_->write_values(k, v);
    }
    void delete_value(const std::string& k, const std::string& n) override { inner_->delete_value(k, n); }
    std::vector<platform::NamedValue> enumerate_values(const std::string& k) override {
        ++reads;
        return inner_->enumerate_values(k);
    }
    int reads = 0;

private:
    std::unique_ptr<platform::RegistryHive> inner_;
};

TEST_F(RegistryStoreTest, ALoadReadsTheHiveOnceWhateverTheCaseOfTheNames) {
    put("soundenabled", RegValue::dword(0));
    put("REQUESTSPERDAY", RegValue::dword(45));
    auto counting = std::make_unique<CountingHive>(hive());
    // The store takes ownership of the hive in the next step. This reference stays valid for as
    // long as the store lives and is the way to the counter.
    CountingHive& counted = *counting;
    RegistryStore counted_store(std::move(counting));
    const AppSettings settings = counted_store.load();
    // Reading the values one by one would count once for each name, so a single reading means the
    // store takes the whole list and matches the names itself.
    EXPECT_EQ(counted.reads, 1) << "each reading may go through the whole file";
    EXPECT_FALSE(settings.sound_enabled);
    EXPECT_EQ(settings.requests_per_day, 45);
}

TEST_F(RegistryStoreTest, FirstStartGivesDefaultsAndWritesEveryValue) {
    const AppSettings settings = store().load();
    EXPECT_EQ(settings, AppSettings{});
    EXPECT_EQ(settings.requests_per_day, 10);
    EXPECT_EQ(settings.timeline_entry_count, 30);
    EXPECT_EQ(settings.active_timeline_topics.size(), 5U);

    // The load alone has to have filled the file; nothing here calls save. Comparing vectors
    // checks the order of the names as well as their presence.
    const auto values = hive()->enumerate_values(key);
    std::vector<std::string> names;
    for (const auto& [name, value] : values) names.push_back(name);
    EXPECT_EQ(names, testing::STORED_VALUE_NAMES);
    EXPECT_EQ(stored("IsActive"), RegValue::dword(1));
    EXPECT_EQ(stored("InstallStatSent"), RegValue::dword(0));
    EXPECT_EQ(stored("ArticlesJson"), RegValue::text("[]"));
    EXPECT_EQ(stored("ActiveTimelineTopicsJson"),
              RegValue::text("[\"news\", \"jobs\", \"homes\", \"meetings\", \"comments\"]"));
}

TEST_F(RegistryStoreTest, StoredNumbersAreCorrectedAndWrittenBack) {
    const auto cases = testing::stored_number_cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        // Without this, values from the case before would remain and a case that sets only one
        // number would not get the default for the other.
        std::filesystem::remove(file);
        for (const auto& [name, value] : cases[i].values) put(name, value);
        const AppSettings settings = store().load();
        EXPECT_EQ(settings.requests_per_day, cases[i].requests) << "case " << i;
        EXPECT_EQ(settings.timeline_entry_count, cases[i].timeline) << "case " << i;
        EXPECT_EQ(stored("RequestsPerDay"), RegValue::dword(static_cast<std::uint32_t>(cases[i].requests)))
            << "case " << i;
        // Works because the table puts IntervalMinutes last wherever it occurs. A new case has to
        // keep that order.
        EXPECT_EQ(stored("IntervalMinutes").has_value(), cases[i].values.back().first == "IntervalMinutes")
            << "the old value is never written, nor removed: case " << i;
    }
}

// A number other than 0 is true, so 7 switches on, and the text "1" counts as a number. Unusable
// text or bytes fall back to the default, which is on for the sound and off for the wizard. A
// number where text belongs becomes its digits.
TEST_F(RegistryStoreTest, FlagsOfAnyStoredForm) {
    put("IsActive", RegValue::dword(0));
    put("AutostartEnabled", RegValue::dword(7));
    put("SoundEnabled", RegValue::text("kaputt"));
    put("InstallStatSent", RegValue::text("1"));
    put("SetupWizardCompleted", RegValue::binary({1}));
    put("NewsEtag", RegValue::dword(42));
    const AppSettings settings = store().load();
    EXPECT_FALSE(settings.is_active);
    EXPECT_TRUE(settings.autostart_enabled);
    EXPECT_TRUE(settings.sound_enabled);
    EXPECT_TRUE(settings.install_stat_sent);
    EXPECT_FALSE(settings.setup_wizard_completed);
    EXPECT_EQ(settings.news_etag, "42");
    // The load has replaced the unusable text with a proper number.
    EXPECT_EQ(stored("SoundEnabled"), RegValue::dword(1));
}

TEST_F(RegistryStoreTest, DamagedListLosesOnlyItsOwnEntries) {
    // The closing bracket is missing, so the whole list is unreadable and comes back empty. The
    // comments below are valid JSON but an object, not a list, with the same result.
    put("ArticlesJson", RegValue::text("[{\"title\": \"Hafenfest\", \"url\": \"https://news.tevlo.example/hafenfest/\""));
    put("CommentsJson", RegValue::text("{\"author\": \"Anna\"}"));
    put("ServiceEntriesJson",
        RegValue::text("[{\"category\": \"jobs\", \"category_label\": \"Job\", \"title\": \"Koch (m/w/d)\", "
                       "\"url\": \"https://news.tevlo.example/jobs-2/\"}, 17, \"text\", null]"));
    put("ActiveTimelineTopicsJson", RegValue::text("[\"jobs\", \"Wetter\", \"news\"]"));
    const AppSettings settings = store().load();
    EXPECT_TRUE(settings.entries.articles.empty());
    EXPECT_TRUE(settings.entries.comments.empty());
    // Three of the four items are not objects and are skipped one by one, without costing the good
    // one.
    ASSERT_EQ(settings.entries.service_entries.size(), 1U);
    EXPECT_EQ(settings.entries.service_entries[0].title, "Koch (m/w/d)");
    // The stored entry has no id, so the load has to supply one of 64 characters.
    EXPECT_EQ(settings.entries.service_entries[0].entry_id.size(), 64U);
    EXPECT_EQ(settings.active_timeline_topics, (core::TopicSet{core::Topic::news, core::Topic::jobs}));
    EXPECT_EQ(stored("ActiveTimelineTopicsJson"), RegValue::text("[\"news\", \"jobs\"]"));
    // The damaged text is gone from the file after the load, replaced by an empty list.
    EXPECT_EQ(stored("ArticlesJson"), RegValue::text("[]"));
}

TEST_F(RegistryStoreTest, OnlyCurrentEntriesAndNoMeetingRoomsAreStored) {
    AppSettings settings;
    news::Article current;
    current.title = "Neue Fähre nach Föhr";
    current.url = "https://news.tevlo.example/faehre/";
    news::Article archived = current;
    archived.title = "Alt";
    archived.url = "https://news.tevlo.example/alt/";
    archived.archived = true;
    archived.archived_iso = "2026-12-01T10:00:00";
    settings.entries.articles = {current, archived};
    news::RecentComment old_comment;
    old_comment.author = "Anna";
    old_comment.archived = true;
    settings.entries.comments = {old_comment};
    news::ServiceEntry meeting;
    meeting.category = "meetings";
    meeting.category_label = "Sitzung";
    meeting.title = "Sitzung des Bauausschusses im Sitzungsraum";
    meeting.url = "https://news.tevlo.example/bekanntmachungen/";
    // Differs from the meeting only in its title, so the title alone decides which of the two is
    // kept.
    news::ServiceEntry room = meeting;
    room.title = "Neuer Sitzungsraum";
    settings.entries.service_entries = {meeting, room};

    store().save(settings);
    const auto articles = nlohmann::json::parse(std::get<std::string>(stored("ArticlesJson")->data));
    ASSERT_EQ(articles.size(), 1U);
    EXPECT_EQ(articles[0]["title"], "Neue Fähre nach Föhr");
    EXPECT_NE(std::get<std::string>(stored("ArticlesJson")->data).find("Fähre"), std::string::npos)
        << "non-ASCII is stored as it is";
    EXPECT_EQ(stored("CommentsJson"), RegValue::text("[]"));
    const auto entries = nlohmann::json::parse(std::get<std::string>(stored("ServiceEntriesJson")->data));
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0]["title"], meeting.title);

    // A meeting room stored by an older version is dropped when loading.
    put("ServiceEntriesJson", RegValue::text("[" + room.to_dict().dump() + ", " + meeting.to_dict().dump() + "]"));
    const AppSettings loaded = store().load();
    ASSERT_EQ(loaded.entries.service_entries.size(), 1U);
    EXPECT_EQ(loaded.entries.service_entries[0].title, meeting.title);
    // The load has written the filtered list back, so the room is gone from the file too.
    EXPECT_EQ(nlohmann::json::parse(std::get<std::string>(stored("ServiceEntriesJson")->data)).size(), 1U);
}

// What the program does at its start and in its self-test, in a settings
// folder the user may only read: 0 when the settings read as stored and
// saving fails with an error, else the step that went wrong.
int read_only_settings_folder() {
    // Root may write anywhere, so a child running as root gives its rights up.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
    // A writable array, because mkdtemp puts the final name in place of the X characters. The
    // folder is made after the rights are given up, so it belongs to the child and the child may
    // change its mode.
    char pattern[] = "/tmp/tevlo-read-only-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 3;
    const std::filesystem::path folder = pattern;
    const std::filesystem::path file = folder / "registry.json";
    const auto open = [&file] { return RegistryStore(platform::open_file_hive(file, [](const std::string&) {})); };
    int result = 0;
    try {
        AppSettings stored = open().load();
        // Differs from the default of 10, so a load that quietly fell back to the defaults is
        // noticed below.
        stored.requests_per_day = 45;
        open().save(stored);
        // With the lock file gone and the folder closed to writing, a new one cannot be created,
        // so the load has to manage without it.
        std::filesystem::remove(file.string() + ".lock");
        chmod(folder.c_str(), 0555);
        RegistryStore store = open();
        const AppSettings read = store.load();
        if (read.requests_per_day != 45) result = 4;
        try {
            store.save(read);
            // Reached only when the save did not throw.
            result = 5;
        } catch (const platform::RegistryError&) {
        }
    } catch (const std::exception&) {
        result = 6;
    }
    // The contents cannot be deleted while the folder lacks write permission, so it comes back
    // first. This runs after a caught error as well.
    chmod(folder.c_str(), 0755);
    std::filesystem::remove_all(folder);
    return result;
}

TEST(RegistryStoreReadOnly, ASettingsFolderTheUserMayOnlyReadIsReadAndSavingFails) {
    // Rights once given up cannot be regained, so this happens in a child and the other tests keep
    // theirs.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Ends the child at once, without exit handlers or static destructors, so it never runs on
    // into the test framework's own ending.
    if (child == 0) std::_Exit(read_only_settings_folder());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to compare.
    ASSERT_TRUE(WIFEXITED(status));
    // The code names the step: 2 giving up rights, 3 making the folder, 4 a wrong value read, 5 a
    // save that went through, 6 an unexpected exception.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(RegistryStoreTest, RecordSurvivesSaveAndLoad) {
    // Its one article is not archived, so the filter on saving leaves it in and the whole record
    // can be compared.
    const AppSettings settings = testing::sample_settings();
    store().save(settings);
    EXPECT_EQ(store().load(), settings);
}

}  // namespace
}  // namespace tevlo::settings
