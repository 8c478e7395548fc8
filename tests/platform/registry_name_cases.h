#pragma once

#include "platform/registry_hive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tevlo::testing {

// One value of every type the program stores, with the hard cases of each:
// the extremes of a number, every byte, quotes, line breaks, text beyond the
// BMP, umlauts in a name and the unnamed default value.
inline std::vector<platform::NamedValue> values_of_every_type() {
    using platform::RegValue;
    platform::RegBinary all_bytes;
    for (int byte = 0; byte < 256; ++byte) {
        all_bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return {
        {"Zero", RegValue::dword(0)},
        {"Max", RegValue::dword(0xFFFFFFFFu)},
        {"Empty", RegValue::text("")},
        {"Text", RegValue::text("Größe \"zitiert\"\n[{\"a\": 1}] \\ 日本 😀")},
        {"NoBytes", RegValue::binary({})},
        {"AllBytes", RegValue::binary(all_bytes)},
        {"Straßenname", RegValue::text("Jürgen")},
        {"", RegValue::text("unnamed default")},
    };
}

// Windows compares key and value names letter by letter in upper case: "ß"
// has no upper-case letter of its own there, so it never matches "SS". Every
// hive must answer as the real registry does; each case gets a key of its own
// below `base_key`.
inline void expect_names_compared_as_windows_does(platform::RegistryHive& hive, const std::string& base_key) {
    const struct {
        std::string first;
        std::string second;
        bool same;
    } cases[] = {
        {"Straße", "STRASSE", false},
        {"Straße", "strasse", false},
        {"straße", "STRAßE", true},
        {"Überblick", "üBERBLICK", true},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second);
        const std::string key = base_key + "\\Fall" + std::to_string(++number);
        hive.write_value(key, c.first, platform::RegValue::dword(1));
        hive.write_value(key, c.second, platform::RegValue::dword(2));
        EXPECT_EQ(hive.enumerate_values(key).size(), c.same ? 1U : 2U) << "value names";
        EXPECT_EQ(hive.read_value(key, c.first), platform::RegValue::dword(c.same ? 2U : 1U));

        hive.write_value(key + "\\" + c.first, "Wert", platform::RegValue::dword(3));
        EXPECT_EQ(hive.key_exists(key + "\\" + c.second), c.same) << "key names";
    }
}

}  // namespace tevlo::testing
