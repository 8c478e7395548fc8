/*
 * Tests the current user's hive against the real registry, below a scratch key of the test's own.
 * Values go in through the hive, or as raw bytes through put_raw where a test needs a type or
 * shape the hive should not return, and come back through read_value and enumerate_values. The two
 * ways of reading are held to the same answers, so a value that reads as absent must not be listed
 * either. Names and texts are UTF-8 on this side and wide in the registry.
 */
#include "platform/registry_hive.h"

#include "platform/registry_name_cases.h"
#include "platform/win/utf16.h"
#include "windows/windows_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

namespace tevlo::platform {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// Keeps the order of the enumeration, which the registry does not promise, so callers compare
// without regard to order.
std::vector<std::string> names_of(const std::vector<NamedValue>& values) {
    std::vector<std::string> names;
    for (const auto& [name, value] : values) {
        names.push_back(name);
    }
    return names;
}

class CurrentUserHiveTest : public ::testing::Test {
protected:
    // Goes around the hive and stores type and bytes as given; size counts bytes, not characters.
    void put_raw(const std::string& name, DWORD type, const void* data, DWORD size) {
        testing::put_registry_value(HKEY_CURRENT_USER, win::widen(key), win::widen(name), type, data, size);
    }

    // Must stay the first member: key is built from its path, and as the last one destroyed it
    // outlives the hive.
    testing::ScopedRegistryKey scratch{"Software\\TevloTests\\Hive"};
    std::string key = scratch.path() + "\\Tevlo News Watcher";
    std::unique_ptr<RegistryHive> hive = open_current_user_hive({});
};

TEST_F(CurrentUserHiveTest, ValuesOfEveryTypeComeBackUnchanged) {
    const std::vector<NamedValue> values = testing::values_of_every_type();
    hive->write_values(key, values);

    // Reads through a second hive, so the values have to come from the registry and not from
    // anything the first object may hold.
    const auto fresh = open_current_user_hive({});
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fresh->read_value(key, name), value);
    }
    EXPECT_THAT(fresh->enumerate_values(key), UnorderedElementsAreArray(values));
    EXPECT_EQ(fresh->read_value(key, "Max")->type(), RegType::Dword);
    EXPECT_EQ(fresh->read_value(key, "Text")->type(), RegType::Sz);
    EXPECT_EQ(fresh->read_value(key, "AllBytes")->type(), RegType::Binary);
}

TEST_F(CurrentUserHiveTest, LargeValuesComeBackWhole) {
    std::string text;
    // Each round adds 19 bytes of UTF-8, so 15790 rounds give 300010 bytes. As UTF-16 a round has
    // 17 units, which makes 268430 units or 536860 bytes in the registry: the sizes on the two
    // sides differ, and a reader must not take one for the other.
    while (text.size() < 300000) {
        text += "Fähre nach Föhr, ";
    }
    const RegBinary bytes(70000, 0xAB);
    hive->write_values(key, {{"Text", RegValue::text(text)}, {"Bytes", RegValue::binary(bytes)}});
    EXPECT_EQ(hive->read_value(key, "Text"), RegValue::text(text));
    EXPECT_EQ(hive->read_value(key, "Bytes"), RegValue::binary(bytes));
    EXPECT_THAT(hive->enumerate_values(key),
                UnorderedElementsAre(NamedValue{"Text", RegValue::text(text)},
                                     NamedValue{"Bytes", RegValue::binary(bytes)}));
}

TEST_F(CurrentUserHiveTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    hive->write_value(key, "IsActive", RegValue::dword(1));
    // Key and value names both differ from the first write only in case, so this has to overwrite
    // the 1 with 2 instead of adding a second value. The next write does the same with an umlaut,
    // which a comparison of ASCII letters alone would miss.
    hive->write_values(scratch.path() + "\\TEVLO NEWS WATCHER",
                       {{"ISACTIVE", RegValue::dword(2)}, {"Überblick", RegValue::text("a")}});
    hive->write_value(scratch.path() + "\\tevlo news watcher", "üBERBLICK", RegValue::text("b"));

    EXPECT_EQ(hive->read_value(scratch.path() + "\\tEvLo NeWs WaTcHeR", "isactive"), RegValue::dword(2));
    EXPECT_EQ(hive->read_value(key, "ÜBERBLICK"), RegValue::text("b"));
    EXPECT_THAT(names_of(hive->enumerate_values(key)), UnorderedElementsAre("IsActive", "Überblick"));

    hive->delete_value(key, "isACTIVE");
    EXPECT_THAT(names_of(hive->enumerate_values(key)), UnorderedElementsAre("Überblick"));
}

TEST_F(CurrentUserHiveTest, NamesMatchLetterByLetter) {
    testing::expect_names_compared_as_windows_does(*hive, scratch.path());
}

TEST_F(CurrentUserHiveTest, MissingKeysAndValuesAreAbsentAndDeletingThemIsFine) {
    // The scratch key does not contain this key yet, so the checks up to the first write run
    // against a missing key, the later ones against a missing value in an existing key.
    EXPECT_FALSE(hive->key_exists(key));
    EXPECT_EQ(hive->read_value(key, "IsActive"), std::nullopt);
    EXPECT_TRUE(hive->enumerate_values(key).empty());
    EXPECT_NO_THROW(hive->delete_value(key, "IsActive"));
    EXPECT_FALSE(hive->key_exists(key)) << "deleting creates nothing";

    hive->write_value(key, "Kept", RegValue::dword(7));
    EXPECT_NO_THROW(hive->delete_value(key, "IsActive"));
    EXPECT_EQ(hive->read_value(key, "IsActive"), std::nullopt);
    EXPECT_EQ(hive->read_value(key, "Kept"), RegValue::dword(7));
    EXPECT_EQ(hive->read_value(scratch.path() + "\\Other", "Kept"), std::nullopt);
}

TEST_F(CurrentUserHiveTest, CreatingAKeyCreatesItsParentsWhateverTheSeparators) {
    // Leading, doubled and trailing separators must not count as empty names. The second call
    // names the same key plainly and must accept that it exists.
    hive->create_key("\\" + scratch.path() + "\\\\A\\B\\");
    hive->create_key(scratch.path() + "\\A\\B");
    for (const char* part : {"\\A", "\\a\\b"}) {
        EXPECT_TRUE(hive->key_exists(scratch.path() + part)) << part;
    }
    // B was made only inside A, so a B directly below the scratch key would mean that the path was
    // split wrongly.
    for (const char* part : {"\\B", "\\A\\B\\C"}) {
        EXPECT_FALSE(hive->key_exists(scratch.path() + part)) << part;
    }
    EXPECT_TRUE(hive->enumerate_values(scratch.path() + "\\A").empty());
}

TEST_F(CurrentUserHiveTest, ValuesOfOtherTypesOrShapesReadAsAbsent) {
    const std::uint64_t qword = 5;
    // Two bytes stored as REG_DWORD, which takes four; the type is right, but the size is not.
    const std::uint16_t short_dword = 5;
    const wchar_t expand[] = L"%TEMP%\\x";
    // With the terminator the compiler adds, the list ends in two nulls, as REG_MULTI_SZ requires;
    // it is rejected for its type, not for a broken shape.
    const wchar_t multi[] = L"a\0b\0";
    // Eight bytes without a closing null. The registry stores REG_SZ data as it is given, so the
    // reader has to rely on the size and still return all four letters.
    const wchar_t unterminated[] = {L'o', L'h', L'n', L'e'};
    // Twenty bytes: "erst", a null, "dann" and the closing null. The text ends at the first null,
    // so "dann" is dropped.
    const wchar_t two_texts[] = L"erst\0dann";
    put_raw("Qword", REG_QWORD, &qword, sizeof qword);
    put_raw("ShortDword", REG_DWORD, &short_dword, sizeof short_dword);
    put_raw("Expand", REG_EXPAND_SZ, expand, sizeof expand);
    put_raw("Multi", REG_MULTI_SZ, multi, sizeof multi);
    put_raw("Unterminated", REG_SZ, unterminated, sizeof unterminated);
    put_raw("TwoTexts", REG_SZ, two_texts, sizeof two_texts);

    for (const char* name : {"Qword", "ShortDword", "Expand", "Multi"}) {
        EXPECT_EQ(hive->read_value(key, name), std::nullopt) << name;
    }
    EXPECT_EQ(hive->read_value(key, "Unterminated"), RegValue::text("ohne"));
    EXPECT_EQ(hive->read_value(key, "TwoTexts"), RegValue::text("erst"));
    EXPECT_THAT(hive->enumerate_values(key),
                UnorderedElementsAre(NamedValue{"Unterminated", RegValue::text("ohne")},
                                     NamedValue{"TwoTexts", RegValue::text("erst")}));
}

TEST_F(CurrentUserHiveTest, BadNamesAndTextsAreRegistryErrors) {
    EXPECT_THROW(hive->create_key(""), RegistryError);
    // A path of separators alone names no key, the same as an empty one.
    EXPECT_THROW(hive->key_exists("\\\\"), RegistryError);
    // The byte 0xFF occurs nowhere in valid UTF-8, so neither a text nor a name containing it can
    // be made wide.
    EXPECT_THROW(hive->write_value(key, "Bad", RegValue::text("\xff")), RegistryError);
    EXPECT_THROW(hive->write_value(key, "\xff", RegValue::dword(1)), RegistryError);
    // The registry refuses key names longer than 255 characters.
    const std::string too_long = scratch.path() + "\\" + std::string(300, 'k');
    // Caught by hand because the message matters too: it has to name the hive and the full key.
    try {
        hive->create_key(too_long);
        FAIL() << "no error";
    } catch (const RegistryError& error) {
        EXPECT_THAT(error.what(), HasSubstr("schlüssel=HKCU\\" + too_long + " | fehler="));
    }
}

}  // namespace
}  // namespace tevlo::platform
