/*
 * Shows a row of hand-painted tiles and turns mouse, keyboard and assistive input on a tile into
 * one of two callbacks. Such input ends in the tile's click(), which passes the tile's data and
 * the chosen area to the row, and the row calls either the switch or the open action. New data
 * comes the other way through show_tiles(), which builds the widgets once and afterwards refills
 * them by position. Painting, hover texts and accessibility all read the tile's one copy of the
 * data, so they agree.
 */
#include "ui/filter_tiles.h"

#include "ui/fonts.h"
#include "ui/hover_tip.h"
#include "ui/qt_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tevlo::ui {

namespace {

constexpr int TILE_HEIGHT = 58;
constexpr int TILE_GAP = 3;
const QColor WHITE(0xFF, 0xFF, 0xFF);
const QColor FOCUS_FRAME(0x0E, 0x20, 0x3E);

// Declared ahead because the tile's constructor installs it, while its body needs the finished
// tile class.
QAccessibleInterface* tile_accessible(const QString&, QObject* object);

}  // namespace

class FilterTileView : public QWidget {
public:
    using Click = std::function<void(const headlines::FilterTile&, bool in_switch_area)>;

    FilterTileView(const headlines::FilterTile& tile, Click on_click, QWidget* parent)
        : QWidget(parent), tile_(tile), on_click_(std::move(on_click)) {
        setFixedHeight(TILE_HEIGHT);
        setCursor(Qt::PointingHandCursor);
        // Without tracking, moves arrive only while a button is held, and the hover text would not
        // follow the pointer between switch and tile.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        tip_ = new HoverTip(this, qt_text(headlines::timeline_filter_start_tip(tile_)));
        // Filters run newest first: this one sets the text for the pointer's
        // position before the tip's filter opens the tip.
        installEventFilter(this);
        // Once per run: Qt asks every factory about every widget it meets.
        static const bool accessible_tiles = (QAccessible::installFactory(tile_accessible), true);
        (void)accessible_tiles;
    }

    // Takes over new data in place, so the focus stays with the widget. The comparisons come
    // before the assignment, since afterwards there is no old value left to compare.
    void set_tile(const headlines::FilterTile& tile) {
        const bool renamed = tile.label != tile_.label || tile.count_text != tile_.count_text;
        const bool switched = tile.active != tile_.active;
        tile_ = tile;
        update();
        if (renamed) {
            QAccessibleEvent event(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (switched) {
            QAccessible::State changed;
            // The flag names the state that changed, not its new value; a reader then asks
            // state(), which already sees the new tile_.
            changed.checked = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
    }

    const headlines::FilterTile& tile() const { return tile_; }

    // What a click on the switch area or elsewhere on the tile does.
    void click(bool in_switch_area) {
        // A copy: the callback may hand this tile new data.
        const headlines::FilterTile clicked = tile_;
        on_click_(clicked, in_switch_area);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == this && event->type() == QEvent::Enter) {
            update_hover_text(static_cast<QEnterEvent*>(event)->position().toPoint());
        }
        // False lets the event travel on to the other filters and the widget; true would end it
        // here.
        return false;
    }

    void mouseMoveEvent(QMouseEvent* event) override { update_hover_text(event->position().toPoint()); }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPoint at = event->position().toPoint();
        click(headlines::_timeline_filter_switch_hit(at.x(), at.y(), width()));
    }

    void keyPressEvent(QKeyEvent* event) override {
        // A held Space would otherwise flip the switch again with each repeat.
        if (event->isAutoRepeat()) {
            QWidget::keyPressEvent(event);
        } else if (event->key() == Qt::Key_Space) {
            click(true);
        } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click(false);
        } else {
            QWidget::keyPressEvent(event);
        }
    }

    void focusInEvent(QFocusEvent* event) override {
        update();
        QWidget::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override {
        update();
        QWidget::focusOutEvent(event);
    }

    // Paints in layers: background, texts, switch, cross, focus frame. The cross thus runs over
    // texts and switch, and the frame stays on top of it.
    void paintEvent(QPaintEvent*) override {
        const int w = std::max(1, width());
        const int h = std::max(1, height());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(qt_text(tile_.colour)));

        painter.setPen(WHITE);
        painter.setFont(text_font(9, true));
        // Centres one line of text on y: a font 14 pixels high at y 16 fills 9 to 22. It measures
        // the painter's current font, so setFont has to come first.
        const auto text_left_middle = [&](int y, const std::string& text) {
            const int line = painter.fontMetrics().height();
            painter.drawText(QRect(10, y - line / 2, w, line), Qt::AlignLeft | Qt::AlignVCenter, qt_text(text));
        };
        text_left_middle(16, tile_.label);
        text_left_middle(40, tile_.count_text);

        // The knob sits right while the topic is shown.
        const int x1 = std::max(54, w - 44);
        painter.setPen(QPen(WHITE, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(x1, 8), QPoint(w - 8, 25)));
        // At a width of 160 the frame runs from 116 to 152, with the knob's centre at 142 when
        // active and 126 when not, 10 pixels from either end. Below a width of 98 the left edge
        // stays at 54.
        const int knob = tile_.active ? w - 18 : x1 + 10;
        painter.setPen(QPen(WHITE, 1));
        painter.setBrush(WHITE);
        painter.drawEllipse(QRect(QPoint(knob - 5, 12), QPoint(knob + 5, 21)));

        if (tile_.shows_cross && !tile_.active) {
            painter.setPen(QPen(WHITE, 3));
            painter.drawLine(4, 4, w - 4, h - 4);
            painter.drawLine(w - 4, 4, 4, h - 4);
        }

        if (hasFocus()) {
            // Dark outside, white inside: seen on every tile colour.
            painter.setBrush(Qt::NoBrush);
            // A 3 pixel pen centred on 1.5 covers the space from 0 to 3, and the white line
            // centred on 3.5 follows directly inside.
            painter.setPen(QPen(FOCUS_FRAME, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawRect(QRectF(1.5, 1.5, w - 3, h - 3));
            painter.setPen(QPen(WHITE, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawRect(QRectF(3.5, 3.5, w - 7, h - 7));
        }
    }

private:
    void update_hover_text(QPoint at) {
        // The click uses the same test with the same width, so the tip describes what a press at
        // this point does.
        const bool in_switch = headlines::_timeline_filter_switch_hit(at.x(), at.y(), width());
        tip_->set_text(qt_text(headlines::timeline_filter_hover_text(tile_, in_switch)));
    }

    headlines::FilterTile tile_;
    Click on_click_;
    HoverTip* tip_;
};

namespace {

// The tile as a check box: the name says what the painted tile shows, the
// description what its two parts do, as the pointer's hover texts say it.
class FilterTileAccessible : public QAccessibleWidget {
public:
    explicit FilterTileAccessible(FilterTileView* view) : QAccessibleWidget(view, QAccessible::CheckBox) {}

    QString text(QAccessible::Text kind) const override {
        const headlines::FilterTile& shown = tile();
        switch (kind) {
        case QAccessible::Name:
            // The tile shows its counts on a line of their own; the comma
            // gives the pause between them that the line break gives the eye.
            return qt_text(shown.label) + QStringLiteral(": ") +
                   qt_text(shown.count_text).replace(QStringLiteral(" neu "), QStringLiteral(" neu, "));
        case QAccessible::Description:
            return qt_text(headlines::timeline_filter_hover_text(shown, true) + " " +
                           headlines::timeline_filter_hover_text(shown, false));
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = tile().active;
        return state;
    }

    QStringList actionNames() const override { return {toggleAction(), pressAction(), setFocusAction()}; }

    // Toggle stands for a click on the switch, press for one on the rest of the tile; setting the
    // focus is left to Qt.
    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            view().click(action == toggleAction());
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == toggleAction()) return {QStringLiteral("Space")};
        if (action == pressAction()) return {QStringLiteral("Return")};
        return {};
    }

private:
    FilterTileView& view() const { return *static_cast<FilterTileView*>(widget()); }
    const headlines::FilterTile& tile() const { return view().tile(); }
};

QAccessibleInterface* tile_accessible(const QString&, QObject* object) {
    // Qt also passes a class name, but the tile has no Q_OBJECT and reports itself as a QWidget,
    // so the cast decides. Null leaves the object to other factories.
    auto* view = dynamic_cast<FilterTileView*>(object);
    return view != nullptr ? new FilterTileAccessible(view) : nullptr;
}

}  // namespace

FilterTileRow::FilterTileRow(TileAction on_switch, TileAction on_open, QWidget* parent)
    : QWidget(parent),
      on_switch_(std::move(on_switch)),
      on_open_(std::move(on_open)),
      layout_(new QHBoxLayout(this)) {
    // 3 pixels on either side of every tile.
    layout_->setContentsMargins(TILE_GAP, 0, TILE_GAP, 0);
    // Each neighbour brings 3 pixels, so 6 lie between two tiles while the row's ends keep 3.
    layout_->setSpacing(2 * TILE_GAP);
}

// Goes by tiles_ being empty, so a first call without tiles builds nothing and the next one still
// counts as first.
void FilterTileRow::show_tiles(const std::vector<headlines::FilterTile>& tiles) {
    if (tiles_.empty()) {
        const auto on_click = [this](const headlines::FilterTile& tile, bool in_switch_area) {
            (in_switch_area ? on_switch_ : on_open_)(tile);
        };
        for (const headlines::FilterTile& tile : tiles) {
            auto* view = new FilterTileView(tile, on_click, this);
            layout_->addWidget(view, 1);
            tiles_.push_back(view);
        }
        return;
    }
    // Checked before the first tile is touched, so a wrong number leaves the old row as it was.
    if (tiles.size() != tiles_.size()) {
        throw std::logic_error("Die Zahl der Filterkacheln hat sich geändert.");
    }
    for (std::size_t at = 0; at < tiles.size(); ++at) {
        tiles_[at]->set_tile(tiles[at]);
    }
}

// at() throws std::out_of_range outside the row, also for -1, which the cast turns into a huge
// index.
QWidget* FilterTileRow::tile_widget(int index) const { return tiles_.at(static_cast<std::size_t>(index)); }

}  // namespace tevlo::ui
