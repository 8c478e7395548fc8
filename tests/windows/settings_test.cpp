/*
 * Runs the settings store on the real registry and checks both what it returns and what it leaves
 * stored. Each step opens a new store or hive on the same key, so a result can only pass from one
 * step to the next through the registry. The number cases, the sample record and the list of value
 * names come from the shared registry_store_cases.h.
 */
#include "settings/registry_store.h"

#include "settings/registry_store_cases.h"
#include "windows/windows_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tevlo::app {
namespace {

using platform::RegValue;
using ::testing::UnorderedElementsAreArray;

// The settings store on the real registry, under a key of the test's own.
class RegistryStoreTest : public ::testing::Test {
protected:
    testing::ScopedRegistryKey scratch{"Software\\TevloTests\\Store"};
    // Built from scratch, so it has to be declared after it.
    std::string key = scratch.path() + "\\Tevlo News Watcher";

    settings::RegistryStore store() { return settings::RegistryStore(platform::open_current_user_hive({}), key); }
    void put(const std::string& name, RegValue value) {
        platform::open_current_user_hive({})->write_value(key, name, std::move(value));
    }
    std::optional<RegValue> stored(const std::string& name) {
        return platform::open_current_user_hive({})->read_value(key, name);
    }
};

TEST_F(RegistryStoreTest, FirstStartGivesDefaultsAndWritesEveryValue) {
    // Loading is what writes the defaults: the values listed below are there although nothing was
    // saved.
    EXPECT_EQ(store().load(), settings::AppSettings{});
    std::vector<std::string> names;
    for (const auto& [name, value] : platform::open_current_user_hive({})->enumerate_values(key)) {
        names.push_back(name);
    }
    EXPECT_THAT(names, UnorderedElementsAreArray(testing::STORED_VALUE_NAMES));
    EXPECT_EQ(stored("IsActive"), RegValue::dword(1));
    EXPECT_EQ(stored("ArticlesJson"), RegValue::text("[]"));
}

TEST_F(RegistryStoreTest, StoredNumbersAreCorrectedAndWrittenBack) {
    const auto cases = testing::stored_number_cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        // Every round needs an empty key: an IntervalMinutes left by an earlier case would upset
        // the has_value check below.
        const testing::ScopedRegistryKey fresh(key);
        for (const auto& [name, value] : cases[i].values) put(name, value);
        const settings::AppSettings settings = store().load();
        EXPECT_EQ(settings.requests_per_day, cases[i].requests) << "case " << i;
        EXPECT_EQ(settings.timeline_entry_count, cases[i].timeline) << "case " << i;
        EXPECT_EQ(stored("RequestsPerDay"), RegValue::dword(static_cast<std::uint32_t>(cases[i].requests)))
            << "case " << i;
        // Looks only at the last value of the case, so a case that stores IntervalMinutes has to
        // list it last, and no case may be empty.
        EXPECT_EQ(stored("IntervalMinutes").has_value(), cases[i].values.back().first == "IntervalMinutes")
            << "the old value is never written, nor removed: case " << i;
    }
}

TEST_F(RegistryStoreTest, RecordSurvivesSaveAndLoad) {
    const settings::AppSettings settings = testing::sample_settings();
    store().save(settings);
    EXPECT_EQ(store().load(), settings);
    EXPECT_EQ(stored("TimelineEntryCount"), RegValue::dword(100));
}

TEST_F(RegistryStoreTest, TheInstallationIdIsMadeOnceAndKept) {
    const std::string id = store().installation_id();
    // 32 lower-case hexadecimal digits, that is 128 bits, without braces or hyphens.
    EXPECT_EQ(id.size(), 32U);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    // A new store must find the stored id; one made afresh would differ.
    EXPECT_EQ(store().installation_id(), id);
    EXPECT_EQ(stored("InstallationId"), RegValue::text(id));
}

}  // namespace
}  // namespace tevlo::app
