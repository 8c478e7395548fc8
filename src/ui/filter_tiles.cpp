#include "ui/filter_tiles.h"

#include "ui/fonts.h"
#include "ui/hover_tip.h"
#include "ui/qt_text.h"

#include <QEnterEvent>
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

}  // namespace

class FilterTileView : public QWidget {
public:
    using Click = std::function<void(const headlines::FilterTile&, bool in_switch_area)>;

    FilterTileView(const headlines::FilterTile& tile, Click on_click, QWidget* parent)
        : QWidget(parent), tile_(tile), on_click_(std::move(on_click)) {
        setFixedHeight(TILE_HEIGHT);
        setCursor(Qt::PointingHandCursor);
        setMouseTracking(true);
        tip_ = new HoverTip(this, qt_text(headlines::timeline_filter_start_tip(tile_)));
        // Filters run newest first: this one sets the text for the pointer's
        // position before the tip's filter opens the tip.
        installEventFilter(this);
    }

    void set_tile(const headlines::FilterTile& tile) {
        tile_ = tile;
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == this && event->type() == QEvent::Enter) {
            update_hover_text(static_cast<QEnterEvent*>(event)->position().toPoint());
        }
        return false;
    }

    void mouseMoveEvent(QMouseEvent* event) override { update_hover_text(event->position().toPoint()); }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPoint at = event->position().toPoint();
        // A copy: the callback may hand this tile new data.
        const headlines::FilterTile clicked = tile_;
        on_click_(clicked, headlines::_timeline_filter_switch_hit(at.x(), at.y(), width()));
    }

    void paintEvent(QPaintEvent*) override {
        const int w = std::max(1, width());
        const int h = std::max(1, height());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(qt_text(tile_.colour)));

        painter.setPen(WHITE);
        painter.setFont(text_font(9, true));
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
        const int knob = tile_.active ? w - 18 : x1 + 10;
        painter.setPen(QPen(WHITE, 1));
        painter.setBrush(WHITE);
        painter.drawEllipse(QRect(QPoint(knob - 5, 12), QPoint(knob + 5, 21)));

        if (tile_.shows_cross && !tile_.active) {
            painter.setPen(QPen(WHITE, 3));
            painter.drawLine(4, 4, w - 4, h - 4);
            painter.drawLine(w - 4, 4, 4, h - 4);
        }
    }

private:
    void update_hover_text(QPoint at) {
        const bool in_switch = headlines::_timeline_filter_switch_hit(at.x(), at.y(), width());
        tip_->set_text(qt_text(headlines::timeline_filter_hover_text(tile_, in_switch)));
    }

    headlines::FilterTile tile_;
    Click on_click_;
    HoverTip* tip_;
};

FilterTileRow::FilterTileRow(TileAction on_switch, TileAction on_open, QWidget* parent)
    : QWidget(parent),
      on_switch_(std::move(on_switch)),
      on_open_(std::move(on_open)),
      layout_(new QHBoxLayout(this)) {
    // 3 pixels on either side of every tile.
    layout_->setContentsMargins(TILE_GAP, 0, TILE_GAP, 0);
    layout_->setSpacing(2 * TILE_GAP);
}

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
    if (tiles.size() != tiles_.size()) {
        throw std::logic_error("Die Zahl der Filterkacheln hat sich geändert.");
    }
    for (std::size_t at = 0; at < tiles.size(); ++at) {
        tiles_[at]->set_tile(tiles[at]);
    }
}

QWidget* FilterTileRow::tile_widget(int index) const { return tiles_.at(static_cast<std::size_t>(index)); }

}  // namespace tevlo::ui
