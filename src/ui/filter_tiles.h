#pragma once

// The row of filter tiles above the timeline. Each tile is painted by hand:
// its label and counts, a small switch in the top right corner, and a cross
// over a hidden topic. A click on the switch shows or hides the topic, a
// click anywhere else opens the tile's page. From the keyboard, Space is the
// switch and Enter the rest of the tile; assistive technology sees a check
// box named by label and counts, checked while the topic is shown.

#include "headlines/timeline_filters.h"

#include <QHBoxLayout>
#include <QWidget>

#include <functional>
#include <vector>

namespace tevlo::ui {

class FilterTileView;

class FilterTileRow : public QWidget {
public:
    using TileAction = std::function<void(const headlines::FilterTile&)>;

    // `on_switch` gets left clicks on a tile's switch area and Space, `on_open`
    // left clicks elsewhere on a tile and Enter. Either may call show_tiles.
    FilterTileRow(TileAction on_switch, TileAction on_open, QWidget* parent = nullptr);

    // The first call makes the tile widgets; later calls repaint them and must
    // bring as many tiles.
    void show_tiles(const std::vector<headlines::FilterTile>& tiles);
    QWidget* tile_widget(int index) const;
    int count() const { return static_cast<int>(tiles_.size()); }

private:
    TileAction on_switch_;
    TileAction on_open_;
    QHBoxLayout* layout_;
    std::vector<FilterTileView*> tiles_;
};

}  // namespace tevlo::ui
