/*
 * Shows the timeline as a scrolling grid of cards under a header, the filter tiles and a search
 * field. render() carries the model's content to the screen: it asks for what suits the archive
 * box and the search text, refills the widgets it has and adds cards only when they run short.
 * Input goes back by callbacks: buttons, tiles and cards call the model, while the archive box and
 * the search field render anew themselves. The window's event filter moves focus and scrolls,
 * sharing cards_, shown_count_ and tab_stop_ with render(), so the three have to stay in step.
 */
#include "ui/headlines_window.h"

#include "headlines/timeline_colours.h"
#include "text/text.h"
#include "ui/filter_tiles.h"
#include "ui/fonts.h"
#include "ui/hover_tip.h"
#include "ui/qt_text.h"
#include "ui/window_parts.h"
#include "ui/wrapped_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace tevlo::ui {

namespace {

constexpr auto WINDOW_BACKGROUND = "#F4F7FB";
constexpr auto HEADER_BACKGROUND = "#173A7A";
constexpr auto PANEL_FRAME = "#D8E0EA";
constexpr auto NO_KIND_FRAME = "#D6E5F6";
constexpr auto NO_KIND_BADGE = "#173A7A";
constexpr int FOCUS_FRAME_WIDTH = 3;
// Sets both the grid position of a card and the step of Up and Down, so the two cannot drift
// apart.
constexpr int CARD_COLUMNS = 2;

QColor colour(std::string_view text) { return QColor(qt_text(text)); }

void set_text(QLabel* label, const QString& text) {
    if (label->text() != text) {
        label->setText(text);
    }
}

// A card's title or preview: wrapped to the card, clickable.
WrappedText* make_wrapped(QWidget* parent, const QFont& font, const char* text_colour) {
    auto* text = new WrappedText(parent);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor(text_colour));
    text->setPalette(palette);
    text->setCursor(Qt::PointingHandCursor);
    return text;
}

// The background given here is a start: show_entry sets it anew for status and type, the card's
// constructor for the archive badge.
QLabel* make_badge(QWidget* parent) {
    QLabel* badge = make_label(parent, text_font(8, true), "#FFFFFF", "#5C6B7A");
    badge->setContentsMargins(6, 2, 6, 2);
    badge->setCursor(Qt::PointingHandCursor);
    return badge;
}

// A white panel with a thin frame line.
QWidget* make_panel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAttribute(Qt::WA_StyledBackground);
    // The #name selector keeps the style to the panel itself; without it the frame would pass to
    // the widgets inside.
    panel->setStyleSheet(QStringLiteral("#%1 { background: #FFFFFF; border: 1px solid %2; }").arg(name, PANEL_FRAME));
    return panel;
}

// The paddings in the style sheet belong together: 2 pixels of border with 4 and 10 of padding
// take the same room as 6 and 12 without a border.
QPushButton* make_header_button(QWidget* parent, const char* text, const char* background) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(text_font(10));
    // The focus frame takes its width from the padding, so the button keeps its size.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #173A7A; border: none; padding: 6px 12px; }"
                                         "QPushButton:focus { border: 2px solid #7FB2FF; padding: 4px 10px; }"
                                         "QPushButton:pressed { background: #DCE9FF; }")
                              .arg(background));
    return button;
}

bool opens(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Space;
}

// A card as one item: its labels would each be read again after the
// description, and the hidden archive badge among them.
class EntryCardAccessible : public QAccessibleWidget {
public:
    explicit EntryCardAccessible(EntryCard* card) : QAccessibleWidget(card, QAccessible::ListItem) {}

    // The three answers have to agree: no children, none at any index, and no index for one.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return card().title_text();
        case QAccessible::Description:
            return card().description();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            card().open();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        return action == pressAction() ? QStringList{QStringLiteral("Return")} : QStringList{};
    }

private:
    EntryCard& card() const { return *static_cast<EntryCard*>(widget()); }
};

QAccessibleInterface* card_accessible(const QString&, QObject* object) {
    auto* card = dynamic_cast<EntryCard*>(object);
    return card != nullptr ? new EntryCardAccessible(card) : nullptr;
}

}  // namespace

// Turns the sign, since turning the wheel up gives a positive angle but has to lower the scroll
// bar's value. The division drops the rest: 240 gives -2, -120 gives 1, and anything short of 120
// either way gives 0.
int wheel_units(int angle_delta) { return -(angle_delta / 120); }

EntryCard::EntryCard(std::function<void(const headlines::EntrySource&)> on_open, QWidget* parent)
    : QWidget(parent), on_open_(std::move(on_open)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->setSpacing(0);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(0);
    status_ = make_badge(this);
    type_ = make_badge(this);
    // The archive badge and the gap before it come and go together, so the
    // time keeps its distance to the type badge on a current entry.
    archive_slot_ = new QWidget(this);
    auto* archive_layout = new QHBoxLayout(archive_slot_);
    archive_layout->setContentsMargins(6, 0, 0, 0);
    archive_ = make_badge(archive_slot_);
    archive_->setText(QStringLiteral("Archiv"));
    set_background(archive_, QColor("#7A8798"));
    archive_layout->addWidget(archive_);
    time_ = make_label(this, mono_font(8), "#70809A");
    badges->addWidget(status_);
    badges->addSpacing(6);
    badges->addWidget(type_);
    badges->addWidget(archive_slot_);
    badges->addSpacing(7);
    badges->addWidget(time_);
    badges->addStretch(1);
    layout->addLayout(badges);
    title_ = make_wrapped(this, text_font(10), "#0E203E");
    layout->addSpacing(6);
    layout->addWidget(title_);
    preview_ = make_wrapped(this, text_font(9), "#39475A");
    layout->addSpacing(4);
    layout->addWidget(preview_);
    // A card beside a taller one keeps its texts at the top.
    layout->addStretch(1);
    // These widgets cover parts of the card, so their events are sent to eventFilter, where a left
    // press opens the entry. The time label is not among them.
    for (QWidget* opens : std::initializer_list<QWidget*>{status_, type_, archive_, title_, preview_}) {
        opens->installEventFilter(this);
    }
    // These tips start empty because their texts depend on the entry. The time's tip is the same
    // for all entries, so no pointer to it is kept.
    status_tip_ = new HoverTip(status_, {});
    type_tip_ = new HoverTip(type_, {});
    archive_tip_ = new HoverTip(archive_, {});
    new HoverTip(time_, QStringLiteral("Datum und Uhrzeit des Eintrags bzw. der App-Notiz."));
    title_tip_ = new HoverTip(title_, {});
    preview_tip_ = new HoverTip(preview_, {});
    card_tip_ = new HoverTip(this, {});
    // The window moves this card into the Tab chain when it is the one to reach.
    setFocusPolicy(Qt::ClickFocus);
    // Once per run: Qt asks every factory about every widget it meets.
    static const bool accessible_cards = (QAccessible::installFactory(card_accessible), true);
    (void)accessible_cards;
}

void EntryCard::show_entry(const headlines::TimelineEntry& entry) {
    source_ = entry.source;
    // The old texts are read before the labels change, for the comparison at the end. The
    // description has to be put together from several labels, so that is done only while assistive
    // technology is active.
    const QString title_before = title_->text();
    const QString description_before = QAccessible::isActive() ? description() : QString();
    const std::string_view kind_colour = headlines::_timeline_kind_color(entry.kind);
    const QColor background = colour(headlines::_timeline_card_background(entry.kind, entry.read));
    const QColor frame = kind_colour.empty() ? QColor(NO_KIND_FRAME) : colour(kind_colour);
    // The card itself paints only background and frame, so it asks for a repaint only when one of
    // these colours differs.
    if (background != background_ || frame != frame_) {
        background_ = background;
        frame_ = frame;
        update();
    }
    set_text(status_, entry.read ? QStringLiteral("gelesen") : QStringLiteral("neu"));
    set_background(status_, QColor(entry.read ? "#5C6B7A" : "#C81D25"));
    set_text(type_, qt_text(entry.label));
    set_background(type_, kind_colour.empty() ? QColor(NO_KIND_BADGE) : colour(kind_colour));
    archive_slot_->setVisible(entry.archived);
    set_text(time_, qt_text(headlines::_entry_timestamp_text(entry.published_iso, entry.published_text)));
    title_->set_text(qt_text(entry.title));
    // True when the weight is wrong: an unread title is to be bold, a read one not. A bold title
    // with a read entry compares true with true and gets the plain font; a bold title with an
    // unread entry compares true with false and stays.
    if (title_->font().bold() == entry.read) {
        title_->setFont(text_font(10, !entry.read));
    }
    const std::string link_label = headlines::_timeline_link_label(entry.source);
    const std::string summary = text::trim(entry.summary);
    preview_->set_text(qt_text(summary.empty() ? link_label : summary + " " + link_label));

    const QString link_hover = qt_text(headlines::_timeline_link_hover_text(entry.source));
    const QString open_hint = entry.read ? QStringLiteral("Eintrag öffnen; der Eintrag ist bereits gelesen.")
                                         : QStringLiteral("Eintrag öffnen und als gelesen markieren.");
    // For an archived service entry the type, archive and title tips take the link's text; the
    // status tip keeps the general hint in both cases.
    const bool archived_service = entry.archived && std::holds_alternative<news::ServiceEntry*>(entry.source);
    status_tip_->set_text(open_hint);
    type_tip_->set_text(archived_service ? link_hover
                                         : QStringLiteral("Ressort %1: Eintrag öffnen.").arg(qt_text(entry.label)));
    archive_tip_->set_text(archived_service ? link_hover
                                            : QStringLiteral("Archivierter Eintrag: lokal gespeicherte Fassung anzeigen."));
    title_tip_->set_text(archived_service ? link_hover : open_hint);
    preview_tip_->set_text(link_hover);
    card_tip_->set_text(link_hover);

    // A screen reader on a refilled card reads its new entry.
    if (QAccessible::isActive()) {
        // Runs after the labels are set, as description() reads them. Equal texts send no event,
        // so rendering the same entry again stays silent.
        if (title_->text() != title_before) {
            QAccessibleEvent event(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (description() != description_before) {
            QAccessibleEvent event(this, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void EntryCard::open() {
    // A copy: opening renders anew and refills this card.
    const headlines::EntrySource source = source_;
    on_open_(source);
}

// Read from the labels, so it matches what the card shows. Type "Sport", status "neu", an archived
// entry and the time "08:15" give "Sport, neu, Archiv, 08:15. " followed by the preview.
QString EntryCard::description() const {
    QString text = type_->text() + QStringLiteral(", ") + status_->text();
    if (archive_badge_shown()) {
        text += QStringLiteral(", ") + archive_->text();
    }
    return text + QStringLiteral(", ") + time_->text() + QStringLiteral(". ") + preview_->text();
}

QString EntryCard::status_text() const { return status_->text(); }
QString EntryCard::type_text() const { return type_->text(); }
QString EntryCard::title_text() const { return title_->text(); }
bool EntryCard::title_bold() const { return title_->font().bold(); }
// isHidden() tells only whether the slot itself was hidden; isVisible() would also be false while
// the card or the window is not shown.
bool EntryCard::archive_badge_shown() const { return !archive_slot_->isHidden(); }
QWidget& EntryCard::title_label() { return *title_; }

void EntryCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (hasFocus()) {
        // Three pixels of the frame's colour, darker: plain to see on every kind.
        painter.setPen(QPen(frame_.darker(140), FOCUS_FRAME_WIDTH, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // Half the pen's width: centred 1.5 pixels in, the 3 pixel line covers 0 to 3 and none of
        // it is cut off at the edge.
        const qreal inset = FOCUS_FRAME_WIDTH / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        return;
    }
    painter.setPen(frame_);
    // The outline of a rectangle 300 wide would run along x 300, one past the last pixel; one less
    // puts it at 299.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Gets the events of the labels listed in the constructor. True ends a left press here, as open()
// may already have refilled the card; other events pass on.
bool EntryCard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        open();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The window's filter sees the key first and takes plain arrow keys, Home and End. Repeats are
// left out so that a held key opens the entry once.
void EntryCard::keyPressEvent(QKeyEvent* event) {
    if (opens(*event) && !event->isAutoRepeat()) {
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EntryCard::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void EntryCard::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

// Only builds the widgets. Tiles, cards and the model's texts come with the first render(), which
// is not called from here.
HeadlinesWindow::HeadlinesWindow(HeadlinesModel& model, const QIcon& icon, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model) {
    setWindowIcon(icon);
    resize(900, 650);
    setMinimumSize(720, 420);
    setAutoFillBackground(true);
    set_background(this, QColor(WINDOW_BACKGROUND));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(build_header());

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(10);
    QWidget* filter_row = make_panel(this, "filterRow");
    auto* filter_layout = new QVBoxLayout(filter_row);
    filter_layout->setContentsMargins(8, 8, 8, 8);
    tiles_ = new FilterTileRow([this](const headlines::FilterTile& tile) { model_.switch_tile(tile); },
                               [this](const headlines::FilterTile& tile) { model_.open_tile(tile); }, filter_row);
    filter_layout->addWidget(tiles_);
    body->addWidget(filter_row);
    body->addWidget(build_list_panel(), 1);
    layout->addLayout(body, 1);
}

QWidget* HeadlinesWindow::build_header() {
    auto* header = new QWidget(this);
    header->setAutoFillBackground(true);
    set_background(header, QColor(HEADER_BACKGROUND));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(18, 16, 18, 16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    title_ = make_label(header, text_font(15, true), "#FFFFFF");
    status_ = make_label(header, text_font(10), "#DCE9FF");
    last_check_ = make_label(header, mono_font(9), "#AFC9FF");
    texts->addWidget(title_);
    texts->addWidget(status_);
    texts->addWidget(last_check_);
    layout->addLayout(texts, 1);
    layout->addSpacing(12);
    QPushButton* all_read = make_header_button(header, "Alles gelesen", "#F8FBFF");
    QPushButton* all_unread = make_header_button(header, "Alles auf neu setzen", "#F0F5FF");
    new HoverTip(all_read, QStringLiteral("Alle aktuell gespeicherten Einträge aus aktiven Ressorts als gelesen markieren."));
    new HoverTip(all_unread,
                 QStringLiteral("Alle aktuell gespeicherten Einträge aus aktiven Ressorts wieder als neu markieren."));
    connect(all_read, &QPushButton::clicked, this, [this] { model_.mark_all_read(); });
    connect(all_unread, &QPushButton::clicked, this, [this] { model_.mark_all_unread(); });
    layout->addWidget(all_read, 0, Qt::AlignTop);
    layout->addSpacing(8);
    layout->addWidget(all_unread, 0, Qt::AlignTop);
    // Kept for render(), which threads the tiles into the Tab order behind this button.
    last_header_button_ = all_unread;
    return header;
}

QWidget* HeadlinesWindow::build_list_panel() {
    QWidget* panel = make_panel(this, "listPanel");
    auto* layout = new QVBoxLayout(panel);
    // Leaves the panel's 1 pixel frame free, which the widgets inside would otherwise cover.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto* header = new QWidget(panel);
    auto* header_layout = new QHBoxLayout(header);
    header_layout->setContentsMargins(12, 10, 12, 10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    list_title_ = make_label(header, text_font(12, true), "#173A7A");
    list_title_->setWordWrap(true);
    new HoverTip(list_title_, QStringLiteral("Zeigt, welche Einträge die Liste gerade enthält: alle gespeicherten "
                                             "Einträge oder die Treffer der Suche."));
    list_meta_ = make_label(header, mono_font(9), "#70809A");
    list_meta_->setWordWrap(true);
    new HoverTip(list_meta_, QStringLiteral("Zeigt Trefferzahl, Sortierung, Archivstatus und aktive Ressorts."));
    titles->addWidget(list_title_);
    titles->addWidget(list_meta_);
    titles->addStretch(1);
    header_layout->addLayout(titles, 1);
    header_layout->addSpacing(12);

    auto* controls = new QWidget(header);
    auto* controls_layout = new QVBoxLayout(controls);
    controls_layout->setContentsMargins(0, 0, 0, 0);
    controls_layout->setSpacing(0);
    archive_ = new QCheckBox(QStringLiteral("Archiv anzeigen"), controls);
    // Set before toggled is connected further down: a render() from here would reach for scroll_,
    // which does not exist yet.
    archive_->setChecked(true);
    archive_->setFont(text_font(9, true));
    archive_->setStyleSheet(QStringLiteral("QCheckBox { color: #173A7A; background: #FFFFFF; }"));
    new HoverTip(archive_, QStringLiteral("Archivierte Einträge ein- oder ausblenden. Aktuelle Einträge bleiben "
                                          "sichtbar; die Suche findet Archivtreffer nur, wenn diese Auswahl aktiv ist."));
    controls_layout->addWidget(archive_, 0, Qt::AlignRight);
    controls_layout->addSpacing(6);
    QLabel* caption = make_label(controls, text_font(9, true), "#173A7A");
    caption->setText(QStringLiteral("Suche"));
    controls_layout->addWidget(caption);
    controls_layout->addSpacing(3);
    search_ = new QLineEdit(controls);
    caption->setBuddy(search_);
    // The field has no name of its own for a screen reader, so it takes the caption's, whose text
    // has to be set by now.
    search_->setAccessibleName(caption->text());
    // Works wherever the focus is in this window. Selecting the old text lets the next typed
    // character replace it.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    search_->setFont(text_font(10));
    search_->setStyleSheet(
        QStringLiteral("QLineEdit { background: #F8FAFD; color: #1B2940; border: 1px solid #1B2940; padding: 2px; }"));
    search_->setMinimumWidth(search_->fontMetrics().averageCharWidth() * 24);
    controls_layout->addWidget(search_);
    const QString search_tip = QStringLiteral(
        "Sucht lokal in den aktuell ausgewählten Einträgen: Titel, Vorschau/Kurztext, Ressort, Datum/Uhrzeit, "
        "Quelle/URL und Kommentar- oder Artikelbezug. Mehrere Wörter müssen alle vorkommen. Archivierte Treffer "
        "erscheinen nur, wenn 'Archiv anzeigen' aktiv ist.");
    new HoverTip(caption, search_tip);
    new HoverTip(search_, search_tip);
    new HoverTip(controls, QStringLiteral("Archivauswahl und Suchfeld für die aktuelle Alles-Neue-Liste."));
    header_layout->addWidget(controls, 0, Qt::AlignTop);
    layout->addWidget(header);

    // The request comes before render(), which picks it up; a changed selection then starts at the
    // top instead of at the old position.
    connect(archive_, &QCheckBox::toggled, this, [this] {
        model_.request_scroll_to_top();
        render();
    });
    connect(search_, &QLineEdit::textChanged, this, [this] {
        model_.request_scroll_to_top();
        render();
    });

    scroll_ = new QScrollArea(panel);
    // Tab goes past the list to a card, and the arrow keys step between cards.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is there at all times keeps the viewport from changing its width, so texts do not
    // wrap anew when the number of cards changes.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* cards = new QWidget(scroll_);
    cards->setAutoFillBackground(true);
    set_background(cards, QColor(WINDOW_BACKGROUND));
    auto* cards_layout = new QVBoxLayout(cards);
    cards_layout->setContentsMargins(0, 0, 0, 0);
    empty_ = make_label(cards, text_font(11), "#3E4A5B");
    empty_->setContentsMargins(8, 8, 8, 8);
    empty_->hide();
    cards_layout->addWidget(empty_);
    grid_ = new QGridLayout;
    grid_->setContentsMargins(4, 4, 4, 4);
    grid_->setSpacing(8);
    for (int column = 0; column < CARD_COLUMNS; ++column) {
        grid_->setColumnStretch(column, 1);
    }
    cards_layout->addLayout(grid_);
    cards_layout->addStretch(1);
    scroll_->setWidget(cards);
    // The window filters the wheel at the viewport and Escape at the search field; each card joins
    // as render() makes it.
    scroll_->viewport()->installEventFilter(this);
    search_->installEventFilter(this);
    layout->addWidget(scroll_, 1);
    return panel;
}

// The order matters: the scroll position is read before the cards change, the cards are filled or
// hidden, then the Tab stop is checked, and the position is restored after the layout.
void HeadlinesWindow::render() {
    const HeadlinesContent content = model_.content(archive_->isChecked(), search_->text().toStdString());
    QScrollBar* bar = scroll_->verticalScrollBar();
    const bool to_top = model_.take_scroll_to_top();
    // The top edge as a share of the whole content height, which is maximum plus page step: value
    // 300, maximum 900 and page step 300 give 0.25. A list that does not scroll counts as being at
    // the top.
    const double fraction =
        to_top || bar->maximum() <= 0 ? 0.0 : static_cast<double>(bar->value()) / (bar->maximum() + bar->pageStep());

    const QString window_title = qt_text(content.view.titles.window_title);
    setWindowTitle(window_title);
    set_text(title_, window_title);
    set_text(status_, qt_text(content.status_text));
    set_text(last_check_, qt_text(content.last_check_text));
    const bool first_tiles = tiles_->count() == 0;
    tiles_->show_tiles(content.tiles);
    if (first_tiles) {
        // The tiles come with the first rendering, after the list's controls;
        // Tab reaches them between header and list, and the cards made later last.
        QWidget* before = last_header_button_;
        for (int index = 0; index < tiles_->count(); ++index) {
            setTabOrder(before, tiles_->tile_widget(index));
            before = tiles_->tile_widget(index);
        }
        setTabOrder(before, archive_);
        setTabOrder(archive_, search_);
    }
    set_text(list_title_, qt_text(content.view.titles.list_title));
    set_text(list_meta_, qt_text(content.view.titles.list_meta));

    const auto shown = static_cast<int>(content.view.shown.size());
    // Cards are made only when more are needed than so far, and surplus ones are hidden for later
    // use instead of deleted. Index 5 goes to row 2, column 1, both counted from 0.
    for (int index = static_cast<int>(cards_.size()); index < shown; ++index) {
        auto* card = new EntryCard([this](const headlines::EntrySource& source) { model_.open_entry(source); },
                                   scroll_->widget());
        card->installEventFilter(this);
        grid_->addWidget(card, index / CARD_COLUMNS, index % CARD_COLUMNS);
        cards_.push_back(card);
    }
    for (int index = 0; index < static_cast<int>(cards_.size()); ++index) {
        EntryCard* card = cards_[static_cast<std::size_t>(index)];
        if (index < shown) {
            card->show_entry(content.view.shown[static_cast<std::size_t>(index)]);
        }
        card->setVisible(index < shown);
    }
    shown_count_ = shown;
    // Keeps the Tab stop on its card unless the list goes to the top or that card is now hidden:
    // stop 7 with 5 cards shown moves to 0.
    make_tab_stop(to_top || tab_stop_ >= shown ? 0 : tab_stop_);
    if (shown == 0) {
        show_empty_text(content);
    } else {
        empty_->hide();
    }
    if (shown == 0) {
        return;
    }
    // Once the new cards are laid out, the list stands where it stood.
    QTimer::singleShot(0, this, [this, fraction] {
        // The bar's range is read anew here: a share of 0.25 in content now 1800 high gives 450.
        // With the window as context, the call is dropped if the window is destroyed first.
        QScrollBar* scrolled = scroll_->verticalScrollBar();
        scrolled->setValue(static_cast<int>(fraction * (scrolled->maximum() + scrolled->pageStep())));
    });
}

// Picks the message by order: a search that found nothing comes before inactive topics, and these
// before a list without entries. Typed spaces alone do not count as a search.
void HeadlinesWindow::show_empty_text(const HeadlinesContent& content) {
    const std::string typed = text::trim(search_->text().toStdString());
    if (!typed.empty()) {
        set_text(empty_, QStringLiteral("Keine Treffer für: ") + qt_text(typed));
    } else if (!content.any_topic_active) {
        set_text(empty_, QStringLiteral("Keine Einträge aus aktiven Ressorts."));
    } else {
        set_text(empty_, QStringLiteral("Noch keine Einträge geladen."));
    }
    empty_->show();
}

// The caller does not own these cards, which belong to the scroll area's widget. render() makes
// missing cards before it sets shown_count_, so the range stays within cards_.
std::vector<EntryCard*> HeadlinesWindow::shown_cards() const {
    return {cards_.begin(), cards_.begin() + shown_count_};
}

void HeadlinesWindow::show_and_raise() {
    // The first opening starts in the timeline, where a screen reader reads
    // the newest entry, not on "Alles gelesen", which Enter would set off.
    if (focusWidget() == nullptr) {
        if (shown_count_ > 0) {
            cards_[static_cast<std::size_t>(tab_stop_)]->setFocus(Qt::OtherFocusReason);
        } else {
            search_->setFocus(Qt::OtherFocusReason);
        }
    }
    bring_to_front(*this);
}

void HeadlinesWindow::closeEvent(QCloseEvent* event) {
    // Kept for the rest of the run: the next request shows it again as it was.
    event->ignore();
    hide();
}

// Only one card at a time can be reached with Tab; the others take the focus by click or arrow
// key. The old stop is reset first, so that passing the same index again still leaves it
// reachable. An index past the end, as with no cards made yet, changes nothing.
void HeadlinesWindow::make_tab_stop(int index) {
    if (index < static_cast<int>(cards_.size())) {
        cards_[static_cast<std::size_t>(tab_stop_)]->setFocusPolicy(Qt::ClickFocus);
        cards_[static_cast<std::size_t>(index)]->setFocusPolicy(Qt::StrongFocus);
        tab_stop_ = index;
    }
}

// Answers whether the key was one of these, not whether the focus moved. With 7 cards counted from
// 0, card 4 goes Left to 3, Right to 5, Up to 2 and Down to 6; from 6, Right and Down find no card
// and the focus stays.
bool HeadlinesWindow::step_between_cards(EntryCard& card, int key) {
    const auto at = static_cast<int>(std::find(cards_.begin(), cards_.end(), &card) - cards_.begin());
    int target = at;
    // The cards stand in columns, row by row: up and down stay in the column,
    // left and right go through the timeline's order.
    switch (key) {
    case Qt::Key_Left:
        target = at - 1;
        break;
    case Qt::Key_Right:
        target = at + 1;
        break;
    case Qt::Key_Up:
        target = at - CARD_COLUMNS;
        break;
    case Qt::Key_Down:
        target = at + CARD_COLUMNS;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = shown_count_ - 1;
        break;
    default:
        return false;
    }
    // At either end the key stays with the cards instead of scrolling the list.
    if (target >= 0 && target < shown_count_) {
        // The focus event this sends comes back to eventFilter, which moves the Tab stop and
        // scrolls the card into view.
        cards_[static_cast<std::size_t>(target)]->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// The first Escape clears the field, which renders the unfiltered list through textChanged; one on
// an empty field closes the window, which closeEvent turns into hiding. The result is true in both
// cases, so that eventFilter can return it as it is.
bool HeadlinesWindow::answer_escape() {
    if (!search_->text().isEmpty()) {
        search_->clear();
    } else {
        close();
    }
    return true;
}

bool HeadlinesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const int units = wheel_units(static_cast<QWheelEvent*>(event)->angleDelta().y());
        QScrollBar* bar = scroll_->verticalScrollBar();
        // One unit is a tenth of the viewport's height, but at least one pixel: at 500 pixels, an
        // angle of -240 gives 2 units and moves the list down by 100. True keeps the scroll area
        // from scrolling a second time.
        bar->setValue(bar->value() + units * std::max(1, scroll_->viewport()->height() / 10));
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys on the number pad carry KeypadModifier, so it does not count; with Shift, Ctrl or
        // Alt the key passes on untouched.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (watched == search_) {
            return key->key() == Qt::Key_Escape && plain && answer_escape();
        }
        auto* card = dynamic_cast<EntryCard*>(watched);
        return card != nullptr && plain && step_between_cards(*card, key->key());
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto* card = dynamic_cast<EntryCard*>(watched)) {
            // Runs for focus by Tab, click or arrow key alike, so Tab later returns to the card
            // last used.
            make_tab_stop(static_cast<int>(std::find(cards_.begin(), cards_.end(), card) - cards_.begin()));
            scroll_->ensureWidgetVisible(card, 0, 8);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tevlo::ui
