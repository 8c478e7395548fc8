/*
 * Checks a hover tip by sending its widget enter, leave, press and hide events and then looking at
 * the separate window in which the tip appears. That window exists only while the tip is open, so
 * tests ask for it again after each opening. Tips also affect each other across widgets: opening
 * one closes whichever was open before.
 */
#include "ui/hover_tip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tevlo::ui {
namespace {

// Always enters at (5, 5). The handlers run before sendEvent returns, so a test can check the tip
// on its next line.
void enter(QWidget& widget) {
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

int open_tip_windows() {
    int count = 0;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        // windowType() yields only the type bits, so additional flags such as the frameless one
        // don't disturb the comparison.
        if (top->isVisible() && top->windowType() == Qt::ToolTip) ++count;
    }
    return count;
}

class HoverTipTest : public ::testing::Test {
protected:
    HoverTipTest() {
        widget->setGeometry(120, 80, 200, 40);
        widget->show();
    }

    // The tip below is a child of this widget and is deleted with it, so the raw pointer must not
    // be used once the widget has been reset.
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    HoverTip* tip = new HoverTip(widget.get(), "Kachelfläche öffnet die Ressortseite.");
};

TEST_F(HoverTipTest, EnteringOpensAPaleFramelessTipBelowTheWidgetAndLeavingClosesIt) {
    EXPECT_FALSE(tip->is_shown());
    enter(*widget);
    ASSERT_TRUE(tip->is_shown());
    QFrame& window = *tip->window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlags(Qt::ToolTip | Qt::FramelessWindowHint));
    // 18 pixels in from the widget's left edge and 8 below its height of 40.
    EXPECT_EQ(window.pos(), widget->mapToGlobal(QPoint(18, 48)));
    EXPECT_EQ(tip->label()->text(), "Kachelfläche öffnet die Ressortseite.");
    // A short text takes only the width it needs, not the full 520 at which long ones wrap.
    EXPECT_LT(tip->label()->width(), 520);

    const QImage picture = window.grab().toImage();
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(0x1B, 0x29, 0x40)) << "border";
    EXPECT_EQ(picture.pixelColor(3, picture.height() / 2), QColor(0xFF, 0xF8, 0xD8)) << "padding";

    enter(*widget);
    // Compares addresses: the window must be the same object, not a new one with the same text.
    EXPECT_EQ(tip->window(), &window) << "a second entry keeps the open tip";

    leave(*widget);
    EXPECT_FALSE(tip->is_shown());
    EXPECT_EQ(tip->label(), nullptr);
}

TEST_F(HoverTipTest, AnyMousePressClosesTheTip) {
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        enter(*widget);
        ASSERT_TRUE(tip->is_shown());
        QTest::mousePress(widget.get(), button);
        EXPECT_FALSE(tip->is_shown()) << button;
        // Lets the button go again, so that the next round starts with none pressed.
        QTest::mouseRelease(widget.get(), button);
    }
}

TEST_F(HoverTipTest, NewTextShowsAtOnceAndLongTextWrapsAt520Pixels) {
    enter(*widget);
    const int one_line = tip->label()->height();
    // Set while the tip is open; the label must change without another entry.
    tip->set_text("Schalter: dieses Ressort wieder in Alles Neue einblenden.");
    EXPECT_EQ(tip->label()->text(), "Schalter: dieses Ressort wieder in Alles Neue einblenden.");
    EXPECT_EQ(tip->text(), "Schalter: dieses Ressort wieder in Alles Neue einblenden.");

    tip->set_text(QString("Ressort ").repeated(120));
    const int word = QFontMetrics(tip->label()->font()).horizontalAdvance("Ressort ");
    EXPECT_LE(tip->label()->width(), 520);
    // A line is filled until the next word would no longer fit, so less than one word's width may
    // stay unused.
    EXPECT_GT(tip->label()->width(), 520 - word) << "as many words as fit";
    EXPECT_GT(tip->label()->height(), 3 * one_line);
    EXPECT_GE(tip->window()->height(), tip->label()->height() + 8) << "padding above and below";
}

// Neither the pointer nor a direct call to show() opens a tip without text.
TEST_F(HoverTipTest, AnEmptyTextShowsNothing) {
    tip->set_text("");
    enter(*widget);
    EXPECT_FALSE(tip->is_shown());
    tip->show();
    EXPECT_FALSE(tip->is_shown());

    tip->set_text("Jetzt");
    tip->show();
    EXPECT_TRUE(tip->is_shown());
}

TEST_F(HoverTipTest, TheTipGoesWithItsWidget) {
    enter(*widget);
    // QPointer turns null once the object is destroyed, so the check below proves that the window
    // is deleted at once and not merely hidden.
    const QPointer<QFrame> window = tip->window();
    ASSERT_FALSE(window.isNull());
    widget->hide();
    EXPECT_TRUE(window.isNull()) << "hiding the widget closes the tip";

    widget->show();
    enter(*widget);
    const QPointer<QFrame> reopened = tip->window();
    widget.reset();
    EXPECT_TRUE(reopened.isNull());
}

TEST_F(HoverTipTest, OneTipAtATimeAndAChildsTipTakesOverFromItsParents) {
    auto* child = new QWidget(widget.get());
    child->setGeometry(10, 10, 60, 20);
    child->show();
    auto* child_tip = new HoverTip(child, "Eintrag öffnen und als gelesen markieren.");
    QWidget other;
    other.setGeometry(400, 80, 100, 30);
    other.show();
    // Declared after its widget and so destroyed before it, which keeps the parent from deleting
    // an object on the stack.
    HoverTip other_tip(&other, "Archivierte Einträge ein- oder ausblenden.");

    // The pointer enters the parent first, then the child under it.
    enter(*widget);
    enter(*child);
    EXPECT_TRUE(child_tip->is_shown());
    EXPECT_FALSE(tip->is_shown()) << "the parent's tip gives way";
    EXPECT_EQ(open_tip_windows(), 1);

    other_tip.show();
    EXPECT_FALSE(child_tip->is_shown());
    EXPECT_EQ(open_tip_windows(), 1);
    // The child's tip gave way earlier, so this leave must not close the tip that is open now.
    leave(*child);
    EXPECT_TRUE(other_tip.is_shown()) << "a tip already closed closes no other";

    enter(*child);
    // Removes the widget while its tip is open. The next opening must not reach for that deleted
    // tip when it closes the previous one.
    delete child;
    enter(*widget);
    EXPECT_TRUE(tip->is_shown()) << "a tip that went with its widget is forgotten";
    EXPECT_FALSE(other_tip.is_shown());
    EXPECT_EQ(open_tip_windows(), 1);
}

// Tags and entities have to appear literally, character by character.
TEST_F(HoverTipTest, MarkupShowsAsTheCharactersItIsMadeOf) {
    const std::vector<QString> texts = {
        "Ressort <b>Jobs</b>: Eintrag öffnen.",
        "<img src=\"https://news.tevlo.example/bild.png\">",
        "<a href=\"https://news.tevlo.example/\">Startseite</a>",
        "Titel: &lt;b&gt;Hafenfest&lt;/b&gt;",
    };
    const QColor paper(0xFF, 0xF8, 0xD8);
    for (const QString& text : texts) {
        tip->set_text(text);
        enter(*widget);
        ASSERT_TRUE(tip->is_shown());
        // The label is as wide as the characters: drawn as such, their ink
        // reaches its right end, while markup would show less.
        const QImage picture = tip->window()->grab().toImage();
        const QRect label = tip->label()->geometry();
        // Columns run from left to right, so the last one with ink wins; -1 remains if nothing was
        // drawn, and then the check fails.
        int ink_right = -1;
        for (int x = label.left(); x <= label.right(); ++x) {
            for (int y = label.top(); y <= label.bottom(); ++y) {
                if (picture.pixelColor(x, y) != paper) ink_right = x;
            }
        }
        // Allows 4 pixels for the blank space beside the last character.
        EXPECT_GE(ink_right, label.right() - 4) << text.toStdString();
        leave(*widget);
    }
}

}  // namespace
}  // namespace tevlo::ui
