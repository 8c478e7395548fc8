/*
 * Checks the headlines window from the outside: wheel steps, wrapped text, cards as assistive
 * technology reads them, the Tab and arrow key paths, the focus frame and the search. ArticleModel
 * feeds the window from articles held in memory, passing them through the view and tile functions
 * of the headlines code, and records what the window asks it to open. The fixture renders and
 * shows the window and waits until it is active before each test, since the keyboard tests depend
 * on real focus. Most of them send keys to the widget that has the focus and then compare it with
 * the card expected there.
 */
#include "ui/filter_tiles.h"
#include "ui/fonts.h"
#include "ui/headlines_window.h"
#include "ui/wrapped_text.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tevlo::ui {
namespace {

// A notch is 120 of delta. The sign flips and the division cuts towards zero, so a partial notch
// counts for nothing: 250 gives -2, while 60 and -119 give 0.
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
    // At 4000 pixels the sentence fits on one line, which makes this height the measure for the
    // checks that follow.
    const int one_line = text.heightForWidth(4000);
    EXPECT_GT(one_line, 0);
    EXPECT_GT(text.heightForWidth(150), 2 * one_line) << "narrow: several lines";
    // The narrow question in between must leave no trace in the answer for the wide column.
    EXPECT_EQ(text.heightForWidth(4000), one_line) << "asked again, the same answer";
    // An empty text may take up to one line's height, but no more.
    text.set_text("");
    EXPECT_LE(text.heightForWidth(150), one_line);
}

// The minimum height counts only the lines that the text forces itself, not those that wrapping
// adds, and has to be worked out again whenever the text or the font changes.
TEST(WrappedText, ItsMinimumHeightIsWhatItTakesInTheWidestColumn) {
    WrappedText text;
    text.setFont(text_font(10));
    text.set_text("Sturmflutwarnung: Fähre nach Tevlo fällt am Dienstag aus, Pendler sollen sich auf Mittwoch einstellen");
    const int one_line = text.heightForWidth(4000);
    EXPECT_EQ(text.minimumSizeHint().height(), one_line);
    EXPECT_GT(text.heightForWidth(150), one_line) << "the narrow layout in between changes nothing";
    EXPECT_EQ(text.minimumSizeHint().height(), one_line);

    // U+2028 is a line separator: it breaks the line at any width, so even the widest column needs
    // two lines.
    text.set_text(QStringLiteral("Sturmflutwarnung:\u2028Fähre fällt aus"));
    EXPECT_EQ(text.minimumSizeHint().height(), text.heightForWidth(4000)) << "a new text";
    EXPECT_GT(text.minimumSizeHint().height(), one_line) << "two lines of their own";

    // Still the two-line text at size 10, so the growth checked next comes from the font alone.
    const int small = text.minimumSizeHint().height();
    text.setFont(text_font(16));
    EXPECT_GT(text.minimumSizeHint().height(), small) << "a larger font";
    EXPECT_EQ(text.minimumSizeHint().height(), text.heightForWidth(4000));
}

// The window's content from a few stored articles; it keeps what the user did.
class ArticleModel final : public HeadlinesModel {
public:
    // Articles are numbered from 1, and a higher number is later: number 5 is published at 08:15,
    // number 40 at 08:50. The minute always has two digits, but it starts over at number 50 with
    // 08:10, so a test that relies on the order needs fewer than 50 articles.
    explicit ArticleModel(int count) {
        for (int number = 1; number <= count; ++number) {
            news::Article article;
            article.title = "Artikel " + std::to_string(number);
            article.url = "https://news.test/artikel-" + std::to_string(number);
            article.summary = "Vorschau " + std::to_string(number);
            article.published_iso = "2026-12-15T08:" + std::to_string(10 + number % 50) + ":00";
            // Article 2 is the only read one and article 3 the only archived one; with fewer
            // articles these states don't occur.
            article.read = number == 2;
            article.archived = number == 3;
            lists_.articles.push_back(article);
        }
    }

    // Builds the view and the tiles anew on each call, so what the window shows depends only on
    // the stored lists and on the two arguments.
    HeadlinesContent content(bool archive_shown, const std::string& search_text) override {
        HeadlinesContent content;
        content.view = headlines::headlines_view(lists_, topics_, archive_shown, search_text, 100);
        content.tiles = headlines::timeline_filter_tiles(lists_, topics_,
                                                         core::make_site_addresses("https://news.test/", "https://m/"));
        return content;
    }
    // Reports no pending jump to the top, and the method below drops requests for one, so the
    // model plays no part in the scroll positions the tests check.
    bool take_scroll_to_top() override { return false; }
    void request_scroll_to_top() override {}
    void open_entry(const headlines::EntrySource& source) override {
        // std::get throws if the source isn't an article; that can't happen here, because the
        // lists hold nothing else. The article isn't marked as read, so the order of the cards
        // survives an opening.
        opened.push_back(std::get<news::Article*>(source)->title);
    }
    void mark_all_read() override {}
    void mark_all_unread() override {}
    void switch_tile(const headlines::FilterTile& tile) override { switched.push_back(tile.label); }
    void open_tile(const headlines::FilterTile& tile) override { opened.push_back(tile.address); }

    // Holds the titles of opened cards and the addresses of opened tiles alike, so an empty vector
    // means that neither was opened.
    std::vector<std::string> opened;
    std::vector<std::string> switched;

private:
    // Filled in the constructor only, so pointers to the articles stay valid for the model's
    // lifetime.
    news::EntryLists lists_;
    core::TopicSet topics_{core::TIMELINE_TOPICS.begin(), core::TIMELINE_TOPICS.end()};
};

// The interface belongs to Qt; callers use it without deleting it.
QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

QString accessible_name(QWidget* widget) { return accessible(widget)->text(QAccessible::Name); }

class ReadingViewTest : public ::testing::Test {
protected:
    // Renders before showing and then handles the pending events, so that cards exist and layout
    // events are done when a test starts. The argument lets a derived fixture ask for a longer
    // list.
    explicit ReadingViewTest(int articles = 5) : model(articles) {
        window.render();
        window.show_and_raise();
        QApplication::processEvents();
    }

    // Stands here and not in the constructor, because ASSERT macros return from the function and a
    // constructor can't use them. If it fails, the test body doesn't run.
    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowActive(&window)); }

    // Looks the list up on each call, so an index means a position among the cards shown now; at()
    // throws for one beyond the end.
    EntryCard& card(int index) { return *window.shown_cards().at(static_cast<std::size_t>(index)); }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Goes to the widget that has the focus at this moment, so consecutive calls follow the focus
    // as it moves. Some widget must have it.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(), static_cast<Qt::Key>(key), modifiers);
    }

    // Stands before the window, which is built on a reference to it and has to be destroyed first.
    ArticleModel model;
    HeadlinesWindow window{model, QIcon()};
};

// The description joins the kind, the read state, "Archiv" where it applies, the time, the preview
// and the link text, in that order. The title is left to the name.
TEST_F(ReadingViewTest, ACardIsOneListItemNamedByItsTitleAndDescribedByBadgesTimeAndPreview) {
    // Unread before read, current before archived.
    const std::vector<std::pair<std::string, std::string>> cards = {
        {"Artikel 5", "Artikel, neu, 15.12.2026 08:15 Uhr. Vorschau 5 Zur Webseite"},
        {"Artikel 4", "Artikel, neu, 15.12.2026 08:14 Uhr. Vorschau 4 Zur Webseite"},
        {"Artikel 1", "Artikel, neu, 15.12.2026 08:11 Uhr. Vorschau 1 Zur Webseite"},
        {"Artikel 2", "Artikel, gelesen, 15.12.2026 08:12 Uhr. Vorschau 2 Zur Webseite"},
        {"Artikel 3", "Artikel, neu, Archiv, 15.12.2026 08:13 Uhr. Vorschau 3 Zur Webseite"},
    };
    // Has to be fatal, since the loop asks for a card at each of these positions.
    ASSERT_EQ(window.shown_cards().size(), cards.size());
    for (std::size_t index = 0; index < cards.size(); ++index) {
        QAccessibleInterface* item = accessible(&card(static_cast<int>(index)));
        EXPECT_EQ(item->role(), QAccessible::ListItem) << index;
        EXPECT_EQ(item->text(QAccessible::Name).toStdString(), cards[index].first) << index;
        EXPECT_EQ(item->text(QAccessible::Description).toStdString(), cards[index].second) << index;
        EXPECT_EQ(item->childCount(), 0) << "badges are read in the description, not again on their own";
        EXPECT_TRUE(item->state().focusable) << index;
        ASSERT_NE(item->actionInterface(), nullptr);
        EXPECT_TRUE(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
}

TEST_F(ReadingViewTest, EnterSpaceAndThePressActionOpenTheFocusedCardAsAClickDoes) {
    // Presses on the title label and not on the card itself, so a press on this part inside the
    // card has to open it as well.
    const auto click = [](EntryCard& card) { QTest::mousePress(&card.title_label(), Qt::LeftButton); };
    const auto key = [](Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [=](EntryCard& card) {
            card.setFocus();
            QTest::keyClick(&card, pressed, modifiers);
        };
    };
    const auto action = [](EntryCard& card) {
        accessible(&card)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    const std::vector<std::pair<const char*, std::function<void(EntryCard&)>>> ways = {
        {"click", click},
        {"Return", key(Qt::Key_Return)},
        {"Enter on the keypad", key(Qt::Key_Enter, Qt::KeypadModifier)},
        {"Space", key(Qt::Key_Space)},
        {"press action", action},
    };
    for (const auto& [way, open] : ways) {
        model.opened.clear();
        // Each way meets the same card, the second one, because opening it changes nothing in the
        // model's articles.
        open(card(1));
        EXPECT_EQ(model.opened, std::vector<std::string>{"Artikel 4"}) << way;
    }
    model.opened.clear();
    card(1).setFocus();
    // Every key is sent to this card directly, even if Tab has moved the focus on by then.
    for (const Qt::Key other : {Qt::Key_A, Qt::Key_Tab, Qt::Key_Escape}) QTest::keyClick(&card(1), other);
    EXPECT_TRUE(model.opened.empty());
}

// Only the first opening chooses a focus. With three articles, number 2 is read and number 3
// archived, so the first card shown is "Artikel 1".
TEST(ReadingView, TheFirstOpeningFocusesTheNewestCardOrWithoutCardsTheSearch) {
    for (const int articles : {3, 0}) {
        ArticleModel model(articles);
        HeadlinesWindow window(model, QIcon());
        window.render();
        window.show_and_raise();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The cast gives both branches one pointer type, which the conditional needs. The front
        // card is asked for only when there are cards, since front() of an empty list is
        // undefined.
        QWidget* expected = articles > 0 ? static_cast<QWidget*>(window.shown_cards().front()) : &window.search_field();
        EXPECT_EQ(QApplication::focusWidget(), expected) << articles;
        window.hide();
        window.archive_switch().setFocus();
        window.show_and_raise();
        // Asks the window and not the application: a window remembers its focus widget even before
        // it is active again, so no second wait is needed.
        EXPECT_EQ(window.focusWidget(), &window.archive_switch()) << "a later opening keeps the focus where it was";
    }
}

TEST_F(ReadingViewTest, TabRunsThroughHeaderTilesArchiveSearchAndOneCard) {
    const QList<QPushButton*> buttons = window.findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    buttons.front()->setFocus(Qt::TabFocusReason);
    std::vector<std::string> names;
    // The chain has eleven stops, so thirteen steps come back to the first two buttons and prove
    // that it closes without visiting a second card.
    for (int step = 0; step < 13; ++step) {
        names.push_back(accessible_name(focused()).toStdString());
        press(Qt::Key_Tab);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alles gelesen", "Alles auf neu setzen", "Alles: 4 neu, 1 gelesen",
                                  "Artikel: 4 neu, 1 gelesen", "Jobs: 0 neu, 0 gelesen", "Wohnungen: 0 neu, 0 gelesen",
                                  "Sitzungen: 0 neu, 0 gelesen", "Kommentare: 0 neu, 0 gelesen", "Archiv anzeigen",
                                  "Suche", "Artikel 5", "Alles gelesen", "Alles auf neu setzen"}))
        << "one card in the chain, then round again";

    // The card Tab reaches is the one last focused.
    card(0).setFocus(Qt::TabFocusReason);
    // Two steps to the right lead from card 0 to card 2, which the chain must then offer in place
    // of card 0.
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    window.search_field().setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), &card(2));
    // Shift+Tab reaches a Qt widget as Key_Backtab with the Shift modifier, so the test sends it
    // in that form.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), &window.search_field());
}

// Forty articles make the list longer than its visible area, without which the scrolling couldn't
// be tested.
class LongReadingViewTest : public ReadingViewTest {
protected:
    LongReadingViewTest() : ReadingViewTest(40) {}

    bool in_view(QWidget& card) {
        // Maps the card into the viewport's coordinates; a card that is only partly visible
        // doesn't count as in view.
        const QRect box(card.mapTo(window.card_area().viewport(), QPoint(0, 0)), card.size());
        return window.card_area().viewport()->rect().contains(box);
    }
};

// The cards stand in two columns: left and right step through the timeline,
// up and down stay in the column.
TEST_F(LongReadingViewTest, ArrowKeysStepThroughTheTimelineAndTheListKeepsTheFocusedCardInView) {
    card(0).setFocus(Qt::TabFocusReason);
    const int last = static_cast<int>(window.shown_cards().size()) - 1;
    struct Step {
        Qt::Key key;
        int focused;
    };
    // Each step starts from the card the previous one reached: from 1, Down adds two and gives 3,
    // Left gives 2, Down gives 4. A key that would lead past either end leaves the focus where it
    // is, as Up and Left do on card 0.
    const Step steps[] = {
        {Qt::Key_Up, 0},      {Qt::Key_Left, 0},        {Qt::Key_Right, 1}, {Qt::Key_Down, 3},
        {Qt::Key_Left, 2},    {Qt::Key_Down, 4},        {Qt::Key_End, last}, {Qt::Key_Down, last},
        {Qt::Key_Right, last}, {Qt::Key_Up, last - 2}, {Qt::Key_Home, 0},
    };
    for (const Step& step : steps) {
        press(step.key);
        // Fatal, because after a wrong step all later expectations would start from the wrong
        // card.
        ASSERT_EQ(focused(), &card(step.focused)) << QTest::toString(step.key);
        EXPECT_TRUE(in_view(card(step.focused))) << QTest::toString(step.key);
    }
    press(Qt::Key_End);
    EXPECT_FALSE(in_view(card(0))) << "the list scrolled";
    EXPECT_TRUE(model.opened.empty());
}

TEST_F(ReadingViewTest, TheFocusedCardIsFramedInTheDarkerColourOfItsKind) {
    // Takes the focus away from the cards first, because the first opening gave it to one of them.
    window.search_field().setFocus(Qt::TabFocusReason);
    const QImage plain = card(0).grab().toImage();
    card(0).setFocus(Qt::TabFocusReason);
    const QImage framed = card(0).grab().toImage();
    const QColor frame = plain.pixelColor(0, 0);
    // The frame is three pixels wide: 0 and 2 from the top left corner belong to it, as does the
    // third column from the right, while (3, 3) is background again.
    for (const QPoint at : {QPoint(0, 0), QPoint(2, 2), QPoint(framed.width() - 3, framed.height() / 2)}) {
        // Compares 8-bit values, since comparing QColor objects would also take in the finer
        // components that darker() can leave.
        EXPECT_EQ(framed.pixel(at), frame.darker(140).rgb()) << at.x() << "," << at.y();
    }
    EXPECT_EQ(plain.pixel(2, 2), card(0).background().rgb()) << "no frame without focus";
    EXPECT_EQ(framed.pixel(3, 3), card(0).background().rgb());
}

// Escape works in two stages: while the field holds text it empties it and brings all cards back;
// once the field is empty it hides the window.
TEST_F(ReadingViewTest, SearchIsNamedCtrlFReachesItAndEscapeEmptiesItThenHidesTheWindow) {
    QLineEdit& search = window.search_field();
    EXPECT_EQ(accessible_name(&search), "Suche");
    EXPECT_EQ(accessible_name(&window.archive_switch()), "Archiv anzeigen");

    card(0).setFocus(Qt::TabFocusReason);
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(focused(), &search);
    QTest::keyClicks(&search, "Artikel 4");
    // No events are processed in between, so the list has to follow the typing at once.
    EXPECT_EQ(window.shown_cards().size(), 1U);

    press(Qt::Key_Escape);
    EXPECT_TRUE(search.text().isEmpty());
    EXPECT_EQ(window.shown_cards().size(), 5U);
    EXPECT_TRUE(window.isVisible()) << "the first Escape only empties the field";
    press(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace tevlo::ui
