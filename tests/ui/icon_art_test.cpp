/*
 * Exercises the layout arithmetic, the template mask and the finished tray emblem pixel by pixel.
 * The layout test works on numbers alone; the others take the emblem from the resources folder or
 * a small picture written to a temporary directory, since the loader wants a file path. The two
 * mask helpers are chained, loading first and fitting second, while the later tests go through
 * create_tevlo_icon() and sample its result. Failures are told apart by exception type:
 * runtime_error for the template, invalid_argument for the colour.
 */
#include "ui/icon_art.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::ui {
namespace {

// Three parent steps lead from tests/ui/icon_art_test.cpp up to the project root, so moving this
// file to another depth breaks the path.
const std::filesystem::path SHIPPED_TEMPLATE =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources" / "tevlo-umriss.png";

TEST(IconArt, LayoutBySize) {
    struct Case {
        int size;
        int padding;
        int template_width;
        int template_height;
        IconLayout expected;
    };
    // The first six expected numbers follow from the inputs. Size 64 with padding 7 leaves 64 - 2
    // * 7 = 50, a 200 × 100 template shrinks to 50 × 25, and centring puts it at 7 and (64 - 25) /
    // 2 = 19, rounded down. At size 4 with padding 3 nothing would be left, so the lengths are
    // held at 1.
    const std::vector<Case> cases = {
        {64, 7, 200, 100, {7, 50, 50, 25, 7, 19, 11, 7, 3, 2, 4, -1}},
        {16, 3, 200, 100, {3, 10, 10, 5, 3, 5, 9, 5, 1, 1, 1, 0}},
        {48, 5, 100, 300, {5, 38, 12, 38, 18, 5, 11, 7, 3, 1, 3, -1}},
        {24, 3, 200, 200, {3, 18, 18, 18, 3, 3, 9, 5, 1, 1, 1, -1}},
        {4, 3, 200, 100, {3, 1, 1, 1, 1, 1, 9, 5, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(icon_layout(c.size, c.padding, c.template_width, c.template_height), c.expected) << c.size;
    }
}

// A 200 × 100 template whose right half is dark enough to count as shape.
QImage half_dark_template() {
    QImage source(200, 100, QImage::Format_RGB32);
    // Both greys are light: 230 must fall on the background side of the threshold and 200 on the
    // shape side, which pins the limit between them.
    source.fill(QColor(230, 230, 230));
    for (int y = 0; y < 100; ++y) {
        for (int x = 100; x < 200; ++x) {
            source.setPixelColor(x, y, QColor(200, 200, 200));
        }
    }
    return source;
}

// Pixels inside `area` for which `test` holds.
int count_pixels(const QImage& icon, const QRect& area, const std::function<bool(QRgb)>& test) {
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside, hence <=; a rectangle of
    // height 1 gives one pass.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += test(icon.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

bool visible(QRgb pixel) { return qAlpha(pixel) != 0; }

// Only the shadow layer has this colour.
bool shadow(QRgb pixel) { return visible(pixel) && qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)) == qRgb(8, 14, 28); }

TEST(IconArt, ThresholdsAndFitsTemplate) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path path = dir.filePath("wide.png").toStdString();
    ASSERT_TRUE(half_dark_template().save(QString::fromStdString(path.string())));

    const QImage mask = _load_outline_mask(path);
    ASSERT_EQ(mask.size(), QSize(200, 100));
    EXPECT_EQ(qGray(mask.pixel(10, 50)), 0);
    EXPECT_EQ(qGray(mask.pixel(150, 50)), 255);

    const QImage fitted = _fit_outline_mask(mask, 64, 7);
    ASSERT_EQ(fitted.size(), QSize(64, 64));
    // The fitted 50 × 25 lies at (7, 19); its right half is the shape.
    EXPECT_EQ(qGray(fitted.pixel(50, 30)), 255);
    EXPECT_EQ(qGray(fitted.pixel(15, 30)), 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The fitted picture fills columns 7 to 56 and rows 19 to 43, so 7 + 50 = 57 and 19 +
            // 25 = 44 are the first ones outside.
            if (y < 19 || y >= 44 || x >= 57) {
                ASSERT_EQ(qGray(fitted.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
}

TEST(IconArt, StateColourRingAroundWhiteBody) {
    for (const std::string_view colour : {"#006BFF", "#FF1A1A", "#9098A3", "#111111", "#FFCA10"}) {
        const QImage icon = create_tevlo_icon(SHIPPED_TEMPLATE, colour, 64);
        ASSERT_EQ(icon.size(), QSize(64, 64));
        EXPECT_EQ(icon.format(), QImage::Format_ARGB32);
        // The tower's middle: white and opaque.
        EXPECT_EQ(icon.pixel(32, 40), qRgba(255, 255, 255, 255)) << colour;
        const QRgb ring = QColor(QString::fromLatin1(colour.data(), static_cast<qsizetype>(colour.size()))).rgb();
        // Left of the base; the faint highlight may lighten the ring a little.
        const auto near_ring = [&](QRgb pixel) {
            // For #111111 the shadow's (8, 14, 28) is also within 24 on every channel, so the
            // opacity test is what keeps translucent shadow pixels out of the count.
            return qAlpha(pixel) == 255 && std::abs(qRed(pixel) - qRed(ring)) <= 24 &&
                   std::abs(qGreen(pixel) - qGreen(ring)) <= 24 && std::abs(qBlue(pixel) - qBlue(ring)) <= 24;
        };
        int ring_pixels = 0;
        for (int x = 0; x < 32; ++x) {
            ring_pixels += near_ring(icon.pixel(x, 52)) ? 1 : 0;
        }
        EXPECT_GE(ring_pixels, 2) << colour;
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << colour;
        EXPECT_EQ(qAlpha(icon.pixel(63, 0)), 0) << colour;
    }
}

TEST(IconArt, ShadowDoesNotWrapRoundToTheOppositeEdges) {
    const QRect top_rows(0, 0, 64, 2);
    const QRect left_columns(0, 0, 2, 64);
    // The shipped emblem's shadow reaches the bottom edge, so a wrapped shadow
    // would show along the top.
    for (const std::string_view colour : {"#006BFF", "#FF1A1A", "#9098A3", "#111111", "#FFCA10"}) {
        const QImage icon = create_tevlo_icon(SHIPPED_TEMPLATE, colour, 64);
        EXPECT_GT(count_pixels(icon, QRect(0, 63, 64, 1), shadow), 0) << colour;
        EXPECT_EQ(count_pixels(icon, top_rows, visible), 0) << colour;
        EXPECT_EQ(count_pixels(icon, left_columns, visible), 0) << colour;
    }
    // A shape on the right half: its shadow reaches the right edge, nothing
    // else comes near the left one.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path path = dir.filePath("wide.png").toStdString();
    ASSERT_TRUE(half_dark_template().save(QString::fromStdString(path.string())));
    const QImage icon = create_tevlo_icon(path, "#006BFF", 64);
    EXPECT_GT(count_pixels(icon, QRect(63, 0, 1, 64), shadow), 0);
    EXPECT_EQ(count_pixels(icon, left_columns, visible), 0);
}

TEST(IconArt, SmallIconStillShowsBodyAndRing) {
    const QImage icon = create_tevlo_icon(SHIPPED_TEMPLATE, "#006BFF", 16);
    ASSERT_EQ(icon.size(), QSize(16, 16));
    int white = 0;
    int blue = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // No tolerance here: only pure white and the untouched ring colour count, so blended
            // edge pixels are left out of both.
            white += icon.pixel(x, y) == qRgba(255, 255, 255, 255) ? 1 : 0;
            blue += icon.pixel(x, y) == qRgba(0, 0x6B, 0xFF, 255) ? 1 : 0;
        }
    }
    EXPECT_GE(white, 8);
    EXPECT_GE(blue, 8);
}

TEST(IconArt, MissingTemplateFailsWithItsPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path missing = std::filesystem::path(dir.path().toStdString()) / "tevlo-umriss.png";
    // Catching by hand gives access to the message. FAIL() returns from the test, and an exception
    // of another type leaves the try block and fails the test too.
    try {
        create_tevlo_icon(missing, "#006BFF");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Symbolvorlage nicht gefunden: " + missing.string());
    }
    // A failed load is not remembered.
    ASSERT_TRUE(std::filesystem::copy_file(SHIPPED_TEMPLATE, missing));
    // The same path that failed a moment ago must now load; no size is passed, and the default
    // gives 64 × 64.
    EXPECT_EQ(create_tevlo_icon(missing, "#006BFF").size(), QSize(64, 64));
}

TEST(IconArt, UnreadableTemplateAndBadColourFail) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path broken = std::filesystem::path(dir.path().toStdString()) / "broken.png";
    QFile file(QString::fromStdString(broken.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing flushes the text to disk, so the loader finds a file that exists but holds no image.
    file.close();
    EXPECT_THROW(create_tevlo_icon(broken, "#006BFF"), std::runtime_error);
    // QColor would accept the name blue, so this shows that a colour name is not enough; the next
    // value has the right length but a G among its hex digits.
    EXPECT_THROW(create_tevlo_icon(SHIPPED_TEMPLATE, "blue"), std::invalid_argument);
    EXPECT_THROW(create_tevlo_icon(SHIPPED_TEMPLATE, "#12345G"), std::invalid_argument);
}

}  // namespace
}  // namespace tevlo::ui
