/*
 * Drives a row of six filter tiles with synthetic Qt events, then judges it by its callbacks, its
 * painted pixels, its hover texts and its accessibility interfaces. The fixture starts with jobs
 * hidden, and its two callbacks append to vectors, so a test reads there whether an input switched
 * a tile or opened its address. State changes by calling show_tiles again with new tile data,
 * after which the same positions are checked anew. Picture checks rely on fixed row sizes, because
 * the expected pixel positions are worked out from the tile width.
 */
#include "ui/filter_tiles.h"

#include "ui/hover_tip.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tevlo::ui {
namespace {

using core::Topic;
using headlines::FilterTile;

const QColor WHITE(0xFF, 0xFF, 0xFF);
// Positions in the row from left to right; the tests write the remaining ones, 1, 4 and 5, as
// plain numbers.
constexpr int ALL = 0;
constexpr int JOBS = 2;
constexpr int HOMES = 3;

// Pass nullopt to leave every timeline topic shown. A hidden topic's entries drop out of the
// counts: with jobs hidden, the one jobs entry and the one homes entry give "Alles: 0 neu, 1
// gelesen" and "Jobs: 0 neu, 0 gelesen".
std::vector<FilterTile> tiles_without(std::optional<Topic> hidden) {
    news::EntryLists lists;
    lists.service_entries.resize(2);
    lists.service_entries[0].category = "jobs";
    lists.service_entries[1].category = "homes";
    core::TopicSet topics(core::TIMELINE_TOPICS.begin(), core::TIMELINE_TOPICS.end());
    if (hidden) topics.erase(*hidden);
    return headlines::timeline_filter_tiles(lists, topics, core::make_site_addresses("https://news.test/", "https://m/"));
}

// sendEvent runs the handlers before it returns and takes no ownership, so the event may live on
// the stack and the caller can check the outcome straight away. The real pointer isn't moved.
void move_to(QWidget& tile, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, at, tile.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&tile, &event);
}

void enter_at(QWidget& tile, QPoint at) {
    // The first two arguments are the local and the scene position. Both get the tile's local
    // point, so only the local and the global position are exact for a tile that isn't at the
    // row's origin.
    QEnterEvent event(at, at, tile.mapToGlobal(at));
    QCoreApplication::sendEvent(&tile, &event);
}

class FilterTileTest : public ::testing::Test {
protected:
    FilterTileTest() {
        row.resize(900, 58);
        row.show_tiles(tiles_without(Topic::jobs));
        row.show();
    }

    QWidget& tile(int index) const { return *row.tile_widget(index); }
    // Relies on each tile having its HoverTip as a child object; the pointer is dereferenced
    // unchecked.
    const HoverTip& tip(int index) const { return *tile(index).findChild<HoverTip*>(); }

    // Both vectors stand before the row because its callbacks write to them: members are built in
    // this order and destroyed in reverse, so the vectors outlive the row.
    std::vector<std::string> switched;
    std::vector<std::string> opened;
    FilterTileRow row{[this](const FilterTile& t) { switched.push_back(t.label); },
                      [this](const FilterTile& t) { opened.push_back(t.address); }};
};

TEST_F(FilterTileTest, SixEqualTilesWithThreePixelsOnEitherSide) {
    for (int index = 0; index < 6; ++index) {
        // 900 pixels over six tiles give cells of 150, less 3 on either side: the Jobs tile, index
        // 2, starts at x 303 and is 144 wide.
        EXPECT_EQ(tile(index).geometry(), QRect(3 + 150 * index, 0, 144, 58)) << index;
        EXPECT_EQ(tile(index).cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_THROW(row.show_tiles({}), std::logic_error);
}

// In a tile 144 wide the switch area starts at x 92 and reaches down to y 34: (92, 34) still
// switches, while (91, 10) and (120, 35) open the address. Other mouse buttons do neither.
TEST_F(FilterTileTest, LeftClicksInTheSwitchAreaSwitchAndElsewhereOpen) {
    struct Case {
        int index;
        QPoint at;
        Qt::MouseButton button;
        // nullptr means that this callback must not run at all.
        const char* switched;
        const char* opened;
    };
    const Case cases[] = {
        {JOBS, {143, 0}, Qt::LeftButton, "Jobs", nullptr},
        {JOBS, {92, 34}, Qt::LeftButton, "Jobs", nullptr},   // the area's bottom left corner
        {JOBS, {91, 10}, Qt::LeftButton, nullptr, "https://news.test/jobs-2/"},
        {JOBS, {120, 35}, Qt::LeftButton, nullptr, "https://news.test/jobs-2/"},
        {ALL, {130, 10}, Qt::LeftButton, "Alles", nullptr},
        {ALL, {40, 40}, Qt::LeftButton, nullptr, "https://news.test/"},
        {HOMES, {130, 10}, Qt::RightButton, nullptr, nullptr},
        {HOMES, {40, 40}, Qt::MiddleButton, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        switched.clear();
        opened.clear();
        // Only a press is sent, with no release, so the tile has to act on the press itself.
        QTest::mousePress(&tile(c.index), c.button, {}, c.at);
        // The whole vector is compared, so a callback that ran twice would fail as well.
        EXPECT_EQ(switched, c.switched ? std::vector<std::string>{c.switched} : std::vector<std::string>{})
            << c.index << " at " << c.at.x() << "," << c.at.y();
        EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{})
            << c.index << " at " << c.at.x() << "," << c.at.y();
    }
}

// The switch callback may replace the row's tiles while it still holds a reference to the clicked
// one, so that reference must not point into data which show_tiles overwrites.
TEST_F(FilterTileTest, ASwitchThatRedrawsTheRowGetsTheTileItClicked) {
    std::vector<FilterTile> seen;
    FilterTileRow redrawing(
        [&](const FilterTile& t) {
            // Redraws before reading t on purpose: the other way round, the copy would be taken
            // too early to notice a reference that the redraw spoils.
            redrawing.show_tiles(tiles_without(std::nullopt));
            seen.push_back(t);
        },
        [](const FilterTile&) {});
    redrawing.resize(900, 58);
    redrawing.show_tiles(tiles_without(Topic::jobs));
    redrawing.show();
    QTest::mousePress(redrawing.tile_widget(JOBS), Qt::LeftButton, {}, QPoint(130, 10));
    ASSERT_EQ(seen.size(), 1U);
    // Expects the Jobs tile as it was when clicked, still hidden, and not its successor from the
    // redraw.
    EXPECT_EQ(seen[0], tiles_without(Topic::jobs)[JOBS]);
}

// Until the pointer arrives, the text explains both parts of the tile. After that it depends on
// the part under the pointer and on whether the topic is hidden or, for Alles, whether any topic
// is.
TEST_F(FilterTileTest, HoverTextFollowsThePointer) {
    EXPECT_EQ(tip(JOBS).text(),
              "Kachelfläche öffnet die Ressortseite; der Schalter blendet dieses Ressort in Alles Neue ein oder aus.");
    EXPECT_EQ(tip(ALL).text(), "Kachelfläche öffnet die Tevlo-News-Startseite; der Schalter aktiviert alle "
                               "ausgeblendeten Ressorts wieder.");

    // (130, 10) lies in the switch area, so the entry alone has to pick the switch text, without a
    // move following it.
    enter_at(tile(JOBS), {130, 10});
    ASSERT_TRUE(tip(JOBS).is_shown());
    EXPECT_EQ(tip(JOBS).label()->text(), "Schalter: dieses Ressort wieder in Alles Neue einblenden.")
        << "the text fits the point of entry";

    move_to(tile(JOBS), {30, 45});
    EXPECT_EQ(tip(JOBS).label()->text(),
              "Kachelfläche: Ressortseite öffnen; der kleine Schalter steuert die Anzeige in Alles Neue.");

    // No entry was sent to this tile, so the test reads the tip's stored text and not the label,
    // which exists only while a tip is open.
    move_to(tile(ALL), {130, 10});
    EXPECT_EQ(tip(ALL).text(), "Schalter: alle ausgeblendeten Ressorts wieder in Alles Neue anzeigen.");
    row.show_tiles(tiles_without(std::nullopt));
    move_to(tile(ALL), {131, 10});
    EXPECT_EQ(tip(ALL).text(),
              "Schalter: alle Ressorts sind bereits aktiv. Kachelfläche öffnet die Tevlo-News-Startseite.");
    move_to(tile(HOMES), {131, 10});
    EXPECT_EQ(tip(HOMES).text(),
              "Schalter: dieses Ressort aus Alles Neue ausblenden. Die Einträge bleiben gespeichert.");
}

// Whether the pixel in column `x` that the line from (4, 4) to the bottom
// right corner, 4 pixels in, runs through is white.
bool diagonal_is_white(const QImage& picture, int x) {
    // Example for a tile of 144 by 58: the slope is 50 / 136, and column 126, measured at its
    // centre 126.5, gives 4 + 122.5 * 0.368 = 49.04, so row 49 is read. The picture must be wider
    // than 8 pixels.
    const double slope = (picture.height() - 8.0) / (picture.width() - 8.0);
    const int y = static_cast<int>(std::floor(4.0 + (x + 0.5 - 4.0) * slope));
    return picture.pixelColor(x, y) == WHITE;
}

TEST_F(FilterTileTest, HiddenTopicsAreCrossedOutAndTheKnobSitsLeft) {
    const QImage hidden_jobs = tile(JOBS).grab().toImage();
    const QImage homes = tile(HOMES).grab().toImage();
    const QImage all = tile(ALL).grab().toImage();
    // Also guards the pixel positions below: on a display with a scale factor the picture would be
    // larger than the tile's logical size, and they would miss.
    ASSERT_EQ(hidden_jobs.size(), QSize(144, 58));

    EXPECT_TRUE(diagonal_is_white(hidden_jobs, 126));
    EXPECT_TRUE(diagonal_is_white(hidden_jobs, 10));
    EXPECT_FALSE(diagonal_is_white(homes, 126));
    EXPECT_FALSE(diagonal_is_white(all, 126)) << "Alles is never crossed out";
    // One row below where the line would pass in this column, so it shows the tile's plain colour.
    EXPECT_EQ(homes.pixelColor(126, 50), QColor(0x8A, 0x5A, 0x00));

    // The switch frame runs from x 100 to 136; the knob's centre is 10 pixels
    // inside its left end or 18 from the tile's right edge.
    const auto knob_right = [](const QImage& picture) {
        const int w = picture.width();
        // A width of 144 gives a left end of 100 and knob centres at 110 or 126; a width of 114
        // gives 70, with centres at 80 or 96. The floor of 54 matters only below a width of 98.
        const int x1 = std::max(54, w - 44);
        const bool right = picture.pixelColor(w - 18, 16) == WHITE;
        const bool left = picture.pixelColor(x1 + 10, 16) == WHITE;
        EXPECT_NE(right, left) << "one knob, width " << w;
        return right;
    };
    EXPECT_FALSE(knob_right(hidden_jobs));
    EXPECT_TRUE(knob_right(homes));
    EXPECT_FALSE(knob_right(all)) << "not every topic is shown";
    EXPECT_EQ(homes.pixelColor(100, 16), WHITE) << "switch frame";

    row.resize(720, 58);
    // 720 / 6 = 120, less 3 on either side.
    ASSERT_EQ(tile(JOBS).width(), 114);
    EXPECT_FALSE(knob_right(tile(JOBS).grab().toImage()));
    EXPECT_TRUE(diagonal_is_white(tile(JOBS).grab().toImage(), 100));
    row.show_tiles(tiles_without(std::nullopt));
    EXPECT_TRUE(knob_right(tile(JOBS).grab().toImage())) << "the switch stays at the right edge";
    EXPECT_FALSE(diagonal_is_white(tile(JOBS).grab().toImage(), 100));
}

// A topic's box is checked while the topic is shown; the one for Alles only while no topic is
// hidden.
TEST_F(FilterTileTest, ForAssistiveTechnologyTilesAreCheckBoxesNamedByLabelAndCounts) {
    struct Case {
        int index;
        const char* name;
        bool checked;
    };
    const Case cases[] = {
        {ALL, "Alles: 0 neu, 1 gelesen", false},     {1, "Artikel: 0 neu, 0 gelesen", true},
        {JOBS, "Jobs: 0 neu, 0 gelesen", false},     {HOMES, "Wohnungen: 0 neu, 1 gelesen", true},
        {4, "Sitzungen: 0 neu, 0 gelesen", true},    {5, "Kommentare: 0 neu, 0 gelesen", true},
    };
    for (const Case& c : cases) {
        // Qt owns and caches the interface, so the test must not delete it.
        QAccessibleInterface* tile_access = QAccessible::queryAccessibleInterface(&tile(c.index));
        EXPECT_EQ(tile_access->role(), QAccessible::CheckBox) << c.index;
        EXPECT_EQ(tile_access->text(QAccessible::Name).toStdString(), c.name) << c.index;
        EXPECT_TRUE(tile_access->state().focusable) << c.index;
        EXPECT_TRUE(tile_access->state().checkable) << c.index;
        EXPECT_EQ(tile_access->state().checked, c.checked) << c.index;
    }
    // The switch text comes first, then the text of the tile's area, both as they read for a
    // hidden topic.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&tile(JOBS))->text(QAccessible::Description),
              "Schalter: dieses Ressort wieder in Alles Neue einblenden. Kachelfläche: Ressortseite öffnen; der "
              "kleine Schalter steuert die Anzeige in Alles Neue.")
        << "the hover texts of both parts";

    row.show_tiles(tiles_without(std::nullopt));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&tile(JOBS))->state().checked) << "follows the data";
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&tile(ALL))->state().checked);
}

TEST_F(FilterTileTest, SpaceAndTheToggleActionSwitchEnterAndThePressActionOpenAsClicksDo) {
    struct Case {
        const char* way;
        std::function<void(QWidget&)> act;
        const char* switched;
        const char* opened;
    };
    const auto key = [](Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Captures by copy, because the returned function runs long after the arguments are gone.
        return [=](QWidget& tile) { QTest::keyClick(&tile, pressed, modifiers); };
    };
    const auto action = [](const QString& name) {
        return [=](QWidget& tile) { QAccessible::queryAccessibleInterface(&tile)->actionInterface()->doAction(name); };
    };
    const Case cases[] = {
        {"Space", key(Qt::Key_Space), "Jobs", nullptr},
        {"Return", key(Qt::Key_Return), nullptr, "https://news.test/jobs-2/"},
        {"Enter on the keypad", key(Qt::Key_Enter, Qt::KeypadModifier), nullptr, "https://news.test/jobs-2/"},
        {"toggle action", action(QAccessibleActionInterface::toggleAction()), "Jobs", nullptr},
        {"press action", action(QAccessibleActionInterface::pressAction()), nullptr, "https://news.test/jobs-2/"},
        {"another key", key(Qt::Key_A), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        switched.clear();
        opened.clear();
        // Keys and actions go straight to the tile, so this test doesn't have to focus it first.
        c.act(tile(JOBS));
        EXPECT_EQ(switched, c.switched ? std::vector<std::string>{c.switched} : std::vector<std::string>{}) << c.way;
        EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{}) << c.way;
    }
}

TEST_F(FilterTileTest, TheFocusedTileIsFramedDarkOutsideAndWhiteInside) {
    const QImage plain = tile(HOMES).grab().toImage();
    // A widget gets the keyboard focus only in an active window, hence the wait before setFocus;
    // without it the second picture could be taken unfocused.
    row.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&row));
    tile(HOMES).setFocus(Qt::TabFocusReason);
    const QImage framed = tile(HOMES).grab().toImage();
    // Going inwards from the left edge, column 1 is dark, column 3 white, and column 6 has the
    // tile's own colour again.
    EXPECT_EQ(plain.pixelColor(1, 40), QColor(0x8A, 0x5A, 0x00));
    EXPECT_EQ(framed.pixelColor(1, 40), QColor(0x0E, 0x20, 0x3E));
    EXPECT_EQ(framed.pixelColor(3, 40), WHITE);
    EXPECT_EQ(framed.pixelColor(6, 50), QColor(0x8A, 0x5A, 0x00)) << "the tile's own colour inside the frame";
}

}  // namespace
}  // namespace tevlo::ui
