/*
 * Pins the colours of the timeline kinds and the arithmetic that lightens a colour. The card
 * backgrounds agree with a tint of the kind's own colour: 0.76 towards white for read cards, 0.62
 * for unread ones.
 */
#include "headlines/timeline_colours.h"

#include <gtest/gtest.h>

#include <string>

namespace tevlo::headlines {
namespace {

TEST(TimelineColors, EachKindHasItsColourAndTwoCardBackgrounds) {
    struct Case {
        const char* kind;
        const char* colour;
        const char* read_background;
        const char* unread_background;
    };
    // The names must match exactly: "News" is as unknown as "sport" and gets no colour and one
    // background for both read states.
    const Case cases[] = {
        {"news", "#B33A3A", "#EDD0D0", "#E2B4B4"},     {"comments", "#336B87", "#CEDBE2", "#B1C7D1"},
        {"jobs", "#1F7A53", "#C9DFD6", "#AACCBE"},     {"homes", "#8A5A00", "#E3D7C2", "#D3C09E"},
        {"meetings", "#5A4AB0", "#D7D4EC", "#C0BAE1"}, {"sport", "", "#F6FAFF", "#F6FAFF"},
        {"", "", "#F6FAFF", "#F6FAFF"},                {"News", "", "#F6FAFF", "#F6FAFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(_timeline_kind_color(c.kind), c.colour);
        EXPECT_EQ(_timeline_card_background(c.kind, true), c.read_background);
        EXPECT_EQ(_timeline_card_background(c.kind, false), c.unread_background);
    }
}

TEST(TimelineColors, TintMixesWithWhiteAndLeavesMalformedColoursAlone) {
    struct Case {
        const char* colour;
        double ratio;
        const char* tinted;
    };
    // A channel moves by ratio towards 255: 0xB3 is 179, and 179 + 76 * 0.76 = 236.76 rounds to
    // 237, which is 0xED. Six characters with a blank or a G among them are malformed too, so the
    // digits matter as well as the length.
    const Case cases[] = {
        {" #b33a3a ", 0.76, "#EDD0D0"},  // trimmed, lower case read, upper case written
        {"1f7a53", 0.62, "#AACCBE"},     // the "#" is optional
        {"#000204", 0.5, "#808082"},     // 127.5, 128.5, 129.5: halves go to the even neighbour
        {"#123456", 0.0, "#123456"},
        {"#123456", 1.0, "#FFFFFF"},
        {"#402010", 2.0, "#FFFFFF"},     // clamped above
        {"#402010", -1.0, "#000000"},    // clamped below
        {"blau", 0.76, "blau"},
        {"#12345", 0.76, "#12345"},
        {"#12345G", 0.76, "#12345G"},
        {"#1234567", 0.76, "#1234567"},
        {"##123456", 0.76, "##123456"},
        {" #12 456 ", 0.76, " #12 456 "},  // returned as given, blanks included
        {"", 0.76, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.colour + "' " + std::to_string(c.ratio));
        EXPECT_EQ(_tint_color(c.colour, c.ratio), c.tinted);
    }
}

}  // namespace
}  // namespace tevlo::headlines
