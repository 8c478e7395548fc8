#pragma once

// "Alles Neue": the reading view. A header with the state and two buttons,
// the row of topic tiles, and the timeline as cards in two columns with a
// search field and the archive switch. The window knows the program only
// through HeadlinesModel; it is built once and then hidden, never destroyed.
//
// The keyboard reaches everything: Tab runs through header buttons, tiles,
// archive switch, search field and one card, the arrow keys move between
// the cards, Enter or Space opens one. Screen readers see each card as one
// item named by its title.

#include "headlines/timeline_filters.h"
#include "headlines/timeline_model.h"

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QGridLayout;

namespace tevlo::ui {

class EntryCard;
class FilterTileRow;
class HoverTip;
class WrappedText;

// Everything one rendering shows.
struct HeadlinesContent {
    std::string status_text;
    std::string last_check_text;
    // The shown entries (the limit applied to the hits), counts and titles.
    headlines::HeadlinesView view;
    std::vector<headlines::FilterTile> tiles;
    bool any_topic_active = true;
};

// What the window asks of the program and the user's actions it passes on.
class HeadlinesModel {
public:
    virtual ~HeadlinesModel() = default;
    // The content for the window's own switches; the entries' sources stay
    // valid until the next change of the lists, which renders anew.
    virtual HeadlinesContent content(bool archive_shown, const std::string& search_text) = 0;
    // Whether this rendering starts at the top of the list; the request is used up.
    virtual bool take_scroll_to_top() = 0;
    virtual void request_scroll_to_top() = 0;
    virtual void open_entry(const headlines::EntrySource& source) = 0;
    virtual void mark_all_read() = 0;
    virtual void mark_all_unread() = 0;
    virtual void switch_tile(const headlines::FilterTile& tile) = 0;
    virtual void open_tile(const headlines::FilterTile& tile) = 0;
};

// Units a wheel turn scrolls: one per notch of 120, truncated, towards the
// end of the list when the wheel turns towards the user.
int wheel_units(int angle_delta);

class HeadlinesWindow : public QWidget {
public:
    HeadlinesWindow(HeadlinesModel& model, const QIcon& icon, QWidget* parent = nullptr);

    // Fills tiles and cards from the model, keeping the scroll position
    // unless the model asks for the top.
    void render();
    // Shows the window (also from minimised or hidden), raises and focuses
    // it; the first time with the focus on the newest card.
    void show_and_raise();

    // What a test or a screenshot needs to find.
    QLineEdit& search_field() { return *search_; }
    QCheckBox& archive_switch() { return *archive_; }
    QScrollArea& card_area() { return *scroll_; }
    FilterTileRow& tiles() { return *tiles_; }
    QLabel& list_title() { return *list_title_; }
    QLabel& list_meta() { return *list_meta_; }
    QLabel& empty_label() { return *empty_; }
    // The cards shown, in timeline order.
    std::vector<EntryCard*> shown_cards() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build_header();
    QWidget* build_list_panel();
    void show_empty_text(const HeadlinesContent& content);
    // Tab reaches the cards at this one; the others take focus by click or arrow key.
    void make_tab_stop(int index);
    bool step_between_cards(EntryCard& card, int key);
    bool answer_escape();

    HeadlinesModel& model_;
    QLabel* title_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* last_check_ = nullptr;
    FilterTileRow* tiles_ = nullptr;
    QLabel* list_title_ = nullptr;
    QLabel* list_meta_ = nullptr;
    QCheckBox* archive_ = nullptr;
    QLineEdit* search_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* empty_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QWidget* last_header_button_ = nullptr;
    std::vector<EntryCard*> cards_;
    int shown_count_ = 0;
    int tab_stop_ = 0;
};

// One entry of the timeline: badges, time, title and preview. Cards are kept
// and refilled, so a rendering changes only what differs. For assistive
// technology a card is a single list item: its title is the name, the badges,
// time and preview are the description, and its press action opens it.
class EntryCard : public QWidget {
public:
    EntryCard(std::function<void(const headlines::EntrySource&)> on_open, QWidget* parent);

    void show_entry(const headlines::TimelineEntry& entry);
    // What a click, Enter, Space and the press action do.
    void open();
    // Kind, state, time and preview, as a screen reader reads them after the title.
    QString description() const;

    // For tests and screenshots.
    QString status_text() const;
    QString type_text() const;
    QString title_text() const;
    bool title_bold() const;
    QColor background() const { return background_; }
    bool archive_badge_shown() const;
    // Where a click opens the entry.
    QWidget& title_label();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void(const headlines::EntrySource&)> on_open_;
    headlines::EntrySource source_;
    QColor background_;
    QColor frame_;
    QLabel* status_ = nullptr;
    QLabel* type_ = nullptr;
    QWidget* archive_slot_ = nullptr;
    QLabel* archive_ = nullptr;
    QLabel* time_ = nullptr;
    WrappedText* title_ = nullptr;
    WrappedText* preview_ = nullptr;
    HoverTip* status_tip_ = nullptr;
    HoverTip* type_tip_ = nullptr;
    HoverTip* archive_tip_ = nullptr;
    HoverTip* title_tip_ = nullptr;
    HoverTip* preview_tip_ = nullptr;
    HoverTip* card_tip_ = nullptr;
};

}  // namespace tevlo::ui
