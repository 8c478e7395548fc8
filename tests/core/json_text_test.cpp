/*
 * Checks both directions of JSON handling: writing values in a compact and an indented form, and
 * parsing text with a limit on nesting. Writing repairs invalid UTF-8, whereas parsing refuses it.
 */
#include "core/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tevlo::core {
namespace {

TEST(JsonText, CompactAndIndentedForms) {
    // The keys are deliberately unsorted: ordered_json keeps b, a, c, where the plain json type
    // would sort them.
    const auto value = nlohmann::ordered_json::parse(R"({"b": [1, "Föhr", {}], "a": {"x": null}, "c": []})");
    EXPECT_EQ(dump_compact(value), R"({"b": [1, "Föhr", {}], "a": {"x": null}, "c": []})");
    EXPECT_EQ(dump_indented(value), "{\n  \"b\": [\n    1,\n    \"Föhr\",\n    {}\n  ],\n  \"a\": {\n    \"x\": null\n  },\n  \"c\": []\n}");
    // By default the library's dump throws on invalid UTF-8; here the byte becomes the replacement
    // character U+FFFD.
    EXPECT_EQ(dump_compact(nlohmann::ordered_json("kaputt \xff")), "\"kaputt \xEF\xBF\xBD\"");
}

TEST(JsonText, BoundedParse) {
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The default limit is 512 levels, itself included.
    EXPECT_TRUE(parse_json_bounded(nested(512)));
    EXPECT_FALSE(parse_json_bounded(nested(513)));
    EXPECT_FALSE(parse_json_bounded(nested(100000)));
    EXPECT_TRUE(parse_json_bounded("[[1]]", 2));
    // Objects count like arrays, so this text has two levels. A bare value has none and passes
    // even with limit 0.
    EXPECT_FALSE(parse_json_bounded("[{\"a\": 1}]", 1));
    EXPECT_TRUE(parse_json_bounded("7", 0));

    // Brackets inside strings do not nest.
    const std::optional<nlohmann::ordered_json> text =
        parse_json_bounded("{\"a\": \"" + std::string(1000, '[') + "\", \"b\": 2}");
    // Stops here on failure, since the next lines dereference the result.
    ASSERT_TRUE(text);
    EXPECT_EQ(text->begin().key(), "a");
    EXPECT_EQ((*text)["b"], 2);

    for (const std::string_view invalid : {"", "{", "{\"a\": 1,}", "NaN", "[1] [2]", "{\"a\": \"\xFF\"}"}) {
        EXPECT_FALSE(parse_json_bounded(invalid)) << invalid;
    }
}

}  // namespace
}  // namespace tevlo::core
