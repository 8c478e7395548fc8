#include "ui/fonts.h"
#include "ui/headlines_window.h"
#include "ui/wrapped_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace tevlo::ui {
namespace {

TEST(HeadlinesWheel, OneUnitPerNotchTowardsTheEndWhenTurnedTowardsTheUser) {
    const std::vector<std::pair<int, int>> cases = {
        {120, -1}, {-120, 1}, {240, -2}, {-360, 3}, {60, 0}, {-119, 0}, {250, -2}, {0, 0},
    };
    for (const auto& [delta, units] : cases) {
        EXPECT_EQ(wheel_units(delta), units) << delta;
    }
}

TEST(WrappedText, WrapsAtWordsToTheWidthItIsGiven) {
    WrappedText text;
    text.setFont(text_font(10));
    text.set_text("Sturmflutwarnung: Fähre nach Tevlo fällt am Dienstag aus, Pendler sollen sich auf Mittwoch einstellen");
    const int one_line = text.heightForWidth(4000);
    EXPECT_GT(one_line, 0);
    EXPECT_GT(text.heightForWidth(150), 2 * one_line) << "narrow: several lines";
    EXPECT_EQ(text.heightForWidth(4000), one_line) << "asked again, the same answer";
    text.set_text("");
    EXPECT_LE(text.heightForWidth(150), one_line);
}

TEST(WrappedText, ItsMinimumHeightIsWhatItTakesInTheWidestColumn) {
    WrappedText text;
    text.setFont(text_font(10));
    text.set_text("Sturmflutwarnung: Fähre nach Tevlo fällt am Dienstag aus, Pendler sollen sich auf Mittwoch einstellen");
    const int one_line = text.heightForWidth(4000);
    EXPECT_EQ(text.minimumSizeHint().height(), one_line);
    EXPECT_GT(text.heightForWidth(150), one_line) << "the narrow layout in between changes nothing";
    EXPECT_EQ(text.minimumSizeHint().height(), one_line);

    text.set_text(QStringLiteral("Sturmflutwarnung:\u2028Fähre fällt aus"));
    EXPECT_EQ(text.minimumSizeHint().height(), text.heightForWidth(4000)) << "a new text";
    EXPECT_GT(text.minimumSizeHint().height(), one_line) << "two lines of their own";

    const int small = text.minimumSizeHint().height();
    text.setFont(text_font(16));
    EXPECT_GT(text.minimumSizeHint().height(), small) << "a larger font";
    EXPECT_EQ(text.minimumSizeHint().height(), text.heightForWidth(4000));
}

}  // namespace
}  // namespace tevlo::ui
