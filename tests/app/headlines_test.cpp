/*
 * Fills the application's live settings with articles, job ads and comments, has the headlines
 * window render them and reads back the cards: order, badges, colours, geometry, search and
 * scrolling. A change to the settings shows only after a rendering, which opening the window, a
 * refresh, a new entry limit, a search or a switch brings about. Positions are read after settle,
 * once Qt has done its deferred layout. Clicks, keys and the accessible press action all end in an
 * address handed to the shell and a read flag set on the entry.
 */
#include "support/app_fixture.h"
#include "ui/filter_tiles.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tevlo::app {
namespace {

// The number becomes the minute, so job 2 is newer than job 1. Only the last digit is used: 2 and
// 12 would both get 09:02 and leave their order open. The address is the same for all jobs; the id
// tells them apart.
news::ServiceEntry job(int number, bool read) {
    news::ServiceEntry entry;
    entry.category = "jobs";
    entry.category_label = "Job";
    entry.title = "Stelle " + std::to_string(number);
    entry.url = "https://news.tevlo.example/jobs-2/";
    entry.entry_id = "job-" + std::to_string(number);
    entry.published_iso = "2026-12-14T09:0" + std::to_string(number % 10);
    entry.read = read;
    return entry;
}

// Comments share one time, 07:00 on the day after the jobs, so newest first puts a comment before
// a job of the same read state.
news::RecentComment comment(int number, bool read) {
    news::RecentComment entry;
    entry.author = "Leserin " + std::to_string(number);
    entry.article_title = "Artikel " + std::to_string(number);
    entry.comment_url = "https://news.tevlo.example/artikel-" + std::to_string(number) + "/#comment-1";
    entry.comment_id = entry.comment_url;
    entry.published_iso = "2026-12-15T07:00";
    entry.read = read;
    return entry;
}

// Sends only the press, without a release, so it covers cards that react to the press itself.
// sendEvent delivers before it returns and does not take ownership, which is why the event can
// live on the stack.
void click(QWidget& widget) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
}

// The gaps between the labels of a card's top row (badges and time), from the left.
std::vector<int> top_row_gaps(const ui::EntryCard& card) {
    std::vector<QRect> boxes;
    for (const QLabel* label : card.findChildren<QLabel*>()) {
        // isVisibleTo asks whether the label would show if the card did, so a hidden badge is left
        // out whatever state the window is in. Mapping to the card makes labels with different
        // parents comparable.
        if (label->isVisibleTo(&card)) boxes.emplace_back(label->mapTo(&card, QPoint(0, 0)), label->size());
    }
    std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    std::vector<int> gaps;
    // QRect::right() is the last pixel inside the box, hence the extra 1. A box at 10 with width
    // 20 ends at 29; if the next one starts at 36, the gap is 36 - 29 - 1 = 6. Fewer than two
    // labels give an empty list.
    for (std::size_t at = 1; at < boxes.size(); ++at) gaps.push_back(boxes[at].left() - boxes[at - 1].right() - 1);
    return gaps;
}

class HeadlinesTest : public AppTest {
protected:
    // Made together with the fixture, so the app is already running when a test body begins. Tests
    // therefore put their entries straight into its settings.
    std::unique_ptr<TevloNewsWatcherApp> app = make_app();

    settings::AppSettings& settings() { return AppProbe(*app).settings(); }
    // There is no window until it has been opened once, and the pointer is dereferenced untested.
    // Call show_headlines_window first.
    ui::HeadlinesWindow& window() { return *AppProbe(*app).headlines_window(); }
    std::vector<std::string> card_titles() {
        std::vector<std::string> titles;
        for (const ui::EntryCard* card : window().shown_cards()) titles.push_back(card->title_text().toStdString());
        return titles;
    }
    // Lets the window lay out and run what it deferred until idle.
    static void settle() {
        // Handling one event may post others, such as a layout request after a change of text, so
        // a single round might stop halfway.
        for (int round = 0; round < 3; ++round) QApplication::processEvents();
    }
};

TEST_F(HeadlinesTest, CardsShowTheTimelineWithBadgesColoursAndFontsAndAClickReadsTheEntry) {
    // Of each kind one entry is unread and one is read. Article 3 is archived but unread and still
    // has to come last, which shows that the archive state weighs more than the read state.
    settings().entries.articles = {unread_article(1), unread_article(2)};
    settings().entries.articles[1].read = true;
    settings().entries.articles.push_back(unread_article(3));
    settings().entries.articles[2].archived = true;
    settings().entries.service_entries = {job(1, true), job(2, false)};
    settings().entries.comments = {comment(1, false), comment(2, true)};
    app->show_headlines_window();
    settle();

    EXPECT_EQ(card_titles(), (std::vector<std::string>{"Artikel 1", "Leserin 1 zu Artikel 1", "Stelle 2", "Artikel 2",
                                                       "Leserin 2 zu Artikel 2", "Stelle 1", "Artikel 3"}))
        << "current before archived, unread before read, newest first";
    const std::vector<ui::EntryCard*> cards = window().shown_cards();
    ASSERT_EQ(cards.size(), 7U);
    // The cards stand two to a row, so indexes 0, 2, 4 and 6 form the left column and the seventh
    // card opens the fourth row.
    EXPECT_EQ(cards[6]->geometry().left(), cards[0]->geometry().left()) << "the fourth row holds one card, on the left";
    EXPECT_GT(cards[6]->geometry().top(), cards[4]->geometry().top());
    EXPECT_GT(cards[1]->geometry().left(), cards[0]->geometry().left());

    const ui::EntryCard& unread = *cards[0];
    EXPECT_EQ(unread.status_text(), "neu");
    EXPECT_EQ(unread.type_text(), "Artikel");
    EXPECT_EQ(unread.background().name(QColor::HexRgb).toUpper(), "#E2B4B4");
    EXPECT_TRUE(unread.title_bold());
    EXPECT_FALSE(unread.archive_badge_shown());
    EXPECT_EQ(cards[5]->background().name(QColor::HexRgb).toUpper(), "#C9DFD6") << "a read job";
    EXPECT_FALSE(cards[5]->title_bold());
    EXPECT_TRUE(cards[6]->archive_badge_shown());

    click(cards[0]->title_label());
    EXPECT_EQ(shell->opened_urls, std::vector<std::string>{"https://news.example/artikel-1"});
    EXPECT_TRUE(settings().entries.articles[0].read);
    EXPECT_TRUE(log.logged("INFO", "Artikel geöffnet | url=https://news.example/artikel-1"));
    // The cards are fetched again because the click rendered the list anew. Comment 1 and job 2
    // are the unread ones left, at 0 and 1; then come the read articles, the newer article 2 at 2
    // and article 1 at 3.
    const ui::EntryCard& now_read = *window().shown_cards()[3];
    EXPECT_EQ(now_read.title_text(), "Artikel 1") << "read entries move behind the unread ones";
    EXPECT_EQ(now_read.status_text(), "gelesen");
    EXPECT_EQ(now_read.background().name(QColor::HexRgb).toUpper(), "#EDD0D0");
    EXPECT_FALSE(now_read.title_bold());
}

TEST_F(HeadlinesTest, EnterAndThePressActionOpenACardAsAClickDoes) {
    settings().entries.articles = {unread_article(1), unread_article(2), unread_article(3)};
    app->show_headlines_window();
    settle();
    ASSERT_EQ(card_titles(), (std::vector<std::string>{"Artikel 3", "Artikel 2", "Artikel 1"}));

    ui::EntryCard& first = *window().shown_cards()[0];
    first.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_EQ(shell->opened_urls, std::vector<std::string>{"https://news.example/artikel-3"});
    EXPECT_TRUE(settings().entries.articles[2].read);
    EXPECT_TRUE(log.logged("INFO", "Artikel geöffnet | url=https://news.example/artikel-3"));

    // Uses the interface that assistive technology such as screen readers works with. The card
    // list is asked again, since article 3 was just read and moved to the end, leaving article 2
    // in front.
    QAccessible::queryAccessibleInterface(window().shown_cards()[0])
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(shell->opened_urls.back(), "https://news.example/artikel-2") << "the read entry moved behind";
    EXPECT_TRUE(settings().entries.articles[1].read);
    EXPECT_TRUE(log.logged("INFO", "Artikel geöffnet | url=https://news.example/artikel-2"));
}

TEST_F(HeadlinesTest, ACardOfListsThatChangedWithoutARenderingOpensNothing) {
    settings().entries.articles = {unread_article(1)};
    app->show_headlines_window();
    ui::EntryCard& card = *window().shown_cards().front();
    // As after a change whose refresh failed before rendering: the records moved.
    settings().entries.articles = std::vector<news::Article>{settings().entries.articles.front(), unread_article(2)};
    // The assignment above gave the list new storage, so the card's record is no longer the one it
    // was rendered from. The click must then open no address and mark nothing as read; it only
    // leads to a rendering, after which both articles appear.
    click(card.title_label());
    EXPECT_TRUE(shell->opened_urls.empty());
    EXPECT_FALSE(settings().entries.articles[0].read);
    EXPECT_EQ(card_titles(), (std::vector<std::string>{"Artikel 2", "Artikel 1"})) << "rendered anew instead";
}

TEST_F(HeadlinesTest, SearchLimitAndEmptyTexts) {
    app->show_headlines_window();
    EXPECT_EQ(window().empty_label().text().toStdString(), "Noch keine Einträge geladen.");

    for (int number = 1; number <= 20; ++number) settings().entries.articles.push_back(unread_article(number));
    // Sets the limit and also renders, which is how the twenty articles added above reach the
    // window that is already open.
    app->change_timeline_entry_count(6);
    EXPECT_EQ(window().shown_cards().size(), 6U);
    EXPECT_EQ(window().list_title().text().toStdString(), "6 Einträge angezeigt - neue zuerst");

    // The blanks around the text must not matter. Article 2 is a hit as well: its title supplies
    // the first word and its date the 1, so the words are looked for one by one and not as a
    // phrase.
    window().search_field().setText("  Artikel 1 ");
    EXPECT_EQ(window().shown_cards().size(), 6U) << "the limit applies to the hits";
    EXPECT_EQ(window().list_title().text().toStdString(), "Suchtreffer in Alles Neue");
    EXPECT_TRUE(window().list_meta().text().startsWith("20 Treffer von 20 Einträgen | ")) << "every entry's date holds a 1";

    window().search_field().setText("  Sitzung ");
    EXPECT_TRUE(window().shown_cards().empty());
    EXPECT_EQ(window().empty_label().text().toStdString(), "Keine Treffer für: Sitzung");

    // With the search text still there, the window would speak of missing hits instead of missing
    // entries.
    window().search_field().clear();
    for (auto& article : settings().entries.articles) article.archived = true;
    // Setting the archived flags rendered nothing; switching the archive off does. With all twenty
    // articles archived, no card is left to show.
    window().archive_switch().setChecked(false);
    EXPECT_EQ(window().empty_label().text().toStdString(), "Noch keine Einträge geladen.");
    EXPECT_TRUE(window().list_meta().text().contains("Archiv ausgeblendet | 5 Ressorts aktiv"));

    // The list is changed behind the window's back, so it takes a refresh by hand. Articles are
    // still stored, but with no active topic the text about topics comes first.
    settings().active_timeline_topics.clear();
    AppProbe(*app).refresh_visual_state();
    EXPECT_EQ(window().empty_label().text().toStdString(), "Keine Einträge aus aktiven Ressorts.");
}

TEST_F(HeadlinesTest, TheListKeepsItsPlaceOnRefreshesAndStartsAtTheTopAfterASearch) {
    for (int number = 1; number <= 60; ++number) settings().entries.articles.push_back(unread_article(number));
    // The limit lies above the 60 articles, so each gets a card and the list is long enough to
    // scroll.
    app->change_timeline_entry_count(100);
    app->show_headlines_window();
    settle();
    QScrollBar& bar = *window().card_area().verticalScrollBar();
    // Without a scroll range the middle would be 0, and the checks below would hold without
    // proving anything.
    ASSERT_GT(bar.maximum(), 0);
    bar.setValue(bar.maximum() / 2);
    const int half = bar.value();

    AppProbe(*app).refresh_visual_state();  // as after a check
    settle();
    EXPECT_NEAR(bar.value(), half, 2);

    // Each title contains this word, so the list stays as long as before. The jump to the top thus
    // comes from the search and not from a shorter list.
    window().search_field().setText("Artikel");
    settle();
    EXPECT_EQ(bar.value(), 0);
}

TEST_F(HeadlinesTest, TheListEndsAtItsLastCard) {
    for (int number = 1; number <= 60; ++number) settings().entries.articles.push_back(unread_article(number));
    settings().entries.service_entries = {job(1, false), job(2, false), job(3, true)};
    // Previews of several lines, more of them in the narrower window.
    const std::string summary = "Die Gemeinde sucht Verstärkung für den Hafenbetrieb, die Fährverbindung zum "
                                "Festland und die Pflege der Deiche rund um die ganze Insel. Bewerbungen nimmt "
                                "das Amt bis Ende des Monats entgegen, auch per Post an das Rathaus am Markt.";
    // The text must not contain "Stelle", or the search below would find the articles too and not
    // just the three jobs.
    for (auto& article : settings().entries.articles) article.summary = summary;
    for (auto& entry : settings().entries.service_entries) entry.summary = summary;
    app->change_timeline_entry_count(100);
    app->show_headlines_window();
    struct Case {
        const char* search;
        int window_width;
        std::size_t cards;
    };
    // 60 articles and 3 jobs make 63 cards. The short list comes last on purpose of the check:
    // height left over from the long lists would show up there as empty space.
    for (const Case& c : {Case{"", 900, 63}, Case{"", 720, 63}, Case{"Stelle", 900, 3}}) {
        window().resize(c.window_width, 650);
        window().search_field().setText(c.search);
        settle();
        ASSERT_EQ(window().shown_cards().size(), c.cards);
        int last_bottom = 0;
        for (const ui::EntryCard* card : window().shown_cards()) {
            // QRect::bottom() is the last pixel inside the card, so 1 is added to get the edge
            // below it. All cards are looked at because either card of the last row may reach
            // lower.
            last_bottom = std::max(last_bottom, card->geometry().bottom() + 1);
        }
        const QScrollArea& area = window().card_area();
        // Below the last card only the grid's margin of 4 pixels.
        EXPECT_EQ(area.widget()->height(), std::max(last_bottom + 4, area.viewport()->height()))
            << c.search << " " << c.window_width;
        // Cards ending at 3000 in a viewport of 500 give a height of 3004 and a scroll range of
        // 2504. Cards ending at 300 leave the height at 500 and the range at 0.
        EXPECT_EQ(area.verticalScrollBar()->maximum(), std::max(0, last_bottom + 4 - area.viewport()->height()))
            << c.search << " " << c.window_width;
    }
}

TEST_F(HeadlinesTest, TheTimeStandsSevenPixelsAfterTheLastBadgeShown) {
    settings().entries.articles = {unread_article(1), unread_article(2)};
    settings().entries.articles[1].archived = true;
    app->show_headlines_window();
    settle();
    const std::vector<ui::EntryCard*> cards = window().shown_cards();
    ASSERT_EQ(cards.size(), 2U);
    ASSERT_TRUE(cards[1]->archive_badge_shown());
    EXPECT_EQ(top_row_gaps(*cards[0]), (std::vector<int>{6, 7})) << "status, type, time";
    EXPECT_EQ(top_row_gaps(*cards[1]), (std::vector<int>{6, 6, 7})) << "status, type, archive, time";

    // The card that showed the archived entry shows a current one.
    settings().entries.articles[1].archived = false;
    // The card pointers from before stay in use, so this relies on a refresh filling existing
    // cards again. Article 2 is now current and newer, so it moves to the front and the second
    // card shows article 1; the place of its hidden badge must close up.
    AppProbe(*app).refresh_visual_state();
    settle();
    ASSERT_FALSE(cards[1]->archive_badge_shown());
    EXPECT_EQ(top_row_gaps(*cards[1]), (std::vector<int>{6, 7}));
}

TEST_F(HeadlinesTest, ATopicSwitchHidesItsCardsAndASecondRequestRaisesTheSameWindow) {
    settings().entries.articles = {unread_article(1)};
    settings().entries.service_entries = {job(1, false)};
    app->show_headlines_window();
    ui::HeadlinesWindow* first = AppProbe(*app).headlines_window();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle().toStdString(), "Tevlo News Watcher (Version 2026.06.05.2) - Alles Neue");

    AppProbe(*app).toggle_timeline_topic(core::Topic::jobs);
    EXPECT_TRUE(log.logged("INFO", "Ressort-Anzeige geaendert | ressort=jobs | aktiv=False"));
    EXPECT_EQ(card_titles(), std::vector<std::string>{"Artikel 1"});
    EXPECT_FALSE(AppProbe(*app).scroll_to_top_requested()) << "used up by the rendering";
    // The choice is stored at once as a JSON list of the active topics, in which only jobs is
    // missing.
    EXPECT_EQ(stored("ActiveTimelineTopicsJson"),
              platform::RegValue::text("[\"news\", \"homes\", \"meetings\", \"comments\"]"));
    app->activate_all_timeline_topics();
    EXPECT_EQ(card_titles().size(), 2U);

    window().search_field().setText("Stelle");
    first->close();
    EXPECT_FALSE(first->isVisible()) << "closing only hides";
    app->show_headlines_window();
    EXPECT_EQ(AppProbe(*app).headlines_window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(card_titles(), std::vector<std::string>{"Stelle 1"}) << "the search text stays";
}

TEST_F(HeadlinesTest, StartingWithShowHeadlinesOpensTheWindowAfterTheWizardDelay) {
    // Leaves the loop once the start has planned its steps; the program goes on.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    // start runs the event loop and returns only when that loop ends, so the timer above has to be
    // set beforehand.
    app->start(true);
    EXPECT_EQ(AppProbe(*app).headlines_window(), nullptr);
    // The fixture's own timers are moved on by hand, so the window cannot appear before this line
    // and the test does not wait in real time.
    timers->advance(core::HEADLINES_DELAY_AFTER_WIZARD_MS);
    EXPECT_TRUE(log.logged("INFO", "Alles-Neue-Fenster beim Start angefordert"));
    ASSERT_NE(AppProbe(*app).headlines_window(), nullptr);
    EXPECT_TRUE(window().isVisible());
}

}  // namespace
}  // namespace tevlo::app
