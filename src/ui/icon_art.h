#pragma once

// The emblem drawn in any colour and size: the tray icon in the state colours
// and the window icon of every window.

#include <QImage>

#include <filesystem>
#include <string_view>

namespace tevlo::ui {

// Where the thresholded template lands on the square, and the drawing
// parameters that depend on the size.
struct IconLayout {
    int margin = 0;
    int inner = 0;
    int fitted_width = 0;
    int fitted_height = 0;
    int offset_x = 0;
    int offset_y = 0;
    int outer_kernel = 0;
    int border_kernel = 0;
    int fill_kernel = 0;
    int shadow_dx = 0;
    int shadow_dy = 0;
    int highlight_shift = 0;

    bool operator==(const IconLayout&) const = default;
};

// The layout of a template of the given size drawn at `size` with `padding`
// as margin; create_tevlo_icon uses max(3, size / 9) as padding.
IconLayout icon_layout(int size, int padding, int template_width, int template_height);

// The template as a grey mask: dark pixels (grey below 210) are 255, the rest
// 0. Read once per path; a failed load throws std::runtime_error and is not
// remembered.
QImage _load_outline_mask(const std::filesystem::path& icon_source);

// The mask resampled to fit a square of `size` less `padding` on each side,
// centred on black.
QImage _fit_outline_mask(const QImage& outline_mask, int size, int padding);

// A size × size ARGB32 image of the emblem in `fill_color` ("#RRGGBB").
QImage create_tevlo_icon(const std::filesystem::path& icon_source, std::string_view fill_color, int size = 64);

}  // namespace tevlo::ui
