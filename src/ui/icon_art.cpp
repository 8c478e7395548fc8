/*
 * Draws a square icon from a template picture: the dark parts of the template become a mask, which
 * is fitted into the square, thickened to several widths and painted in layers on a transparent
 * image. create_tevlo_icon runs the whole path; the helpers pass single-channel images along in
 * which 255 means covered and 0 empty. The mask of the last template is cached under a mutex, so
 * drawing several sizes in a row reads the file once. Fitting comes before thickening, so stroke
 * widths count in pixels of the finished icon.
 */
#include "ui/icon_art.h"

#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace tevlo::ui {

namespace {

// A single-channel image, values 0..255.
struct Gray {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    // Starts with all pixels at 0. fit_mask and shift_clipped rely on that, as they write just
    // part of their result.
    Gray(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}

    // Row by row, without a bounds check: callers keep x and y inside the image.
    std::uint8_t& at(int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    std::uint8_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// Rounds, then clamps: 254.6 becomes 255 and -3.2 becomes 0. The clamp matters for Lanczos, whose
// negative weights can push sums outside the byte range.
std::uint8_t to_byte(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

Gray from_qimage(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    Gray result(grey.width(), grey.height());
    for (int y = 0; y < grey.height(); ++y) {
        // Goes line by line because QImage pads rows to multiples of four bytes, while Gray has no
        // padding.
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            result.at(x, y) = line[x];
        }
    }
    return result;
}

QImage to_qimage(const Gray& gray) {
    QImage image(gray.width, gray.height, QImage::Format_Grayscale8);
    for (int y = 0; y < gray.height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < gray.width; ++x) {
            line[x] = gray.at(x, y);
        }
    }
    return image;
}

// The Lanczos window of three lobes: 1 at the centre, 0 from a distance of 3 on. Zero needs its
// own case, since the formula would divide 0 by 0 there.
double lanczos3(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    if (std::abs(x) >= 3.0) {
        return 0.0;
    }
    const double pi_x = std::numbers::pi * x;
    return 3.0 * std::sin(pi_x) * std::sin(pi_x / 3.0) / (pi_x * pi_x);
}

// The input samples that make up one output sample: weights[k] belongs to input index first + k.
struct Taps {
    int first = 0;
    std::vector<double> weights;
};

// Weights of each output sample; when shrinking, the filter widens with the
// scale so that every input pixel contributes.
std::vector<Taps> lanczos_taps(int in_size, int out_size) {
    const double scale = static_cast<double>(in_size) / out_size;
    const double filter_scale = std::max(1.0, scale);
    const double support = 3.0 * filter_scale;
    std::vector<Taps> taps(static_cast<std::size_t>(out_size));
    for (int i = 0; i < out_size; ++i) {
        // Pixel centres lie at half positions. Shrinking 100 to 25 gives scale 4 and support 12;
        // output 0 has its centre at 2, and its range of -10 to 14 is cut to the inputs 0 to 13.
        const double center = (i + 0.5) * scale;
        const int low = std::max(0, static_cast<int>(std::floor(center - support)));
        const int high = std::min(in_size, static_cast<int>(std::ceil(center + support)));
        Taps& tap = taps[static_cast<std::size_t>(i)];
        tap.first = low;
        double sum = 0.0;
        for (int j = low; j < high; ++j) {
            const double weight = lanczos3((j + 0.5 - center) / filter_scale);
            tap.weights.push_back(weight);
            sum += weight;
        }
        // Brings the weights to a sum of 1, so an even area keeps its value, also at the edges
        // where part of the filter is cut off.
        if (sum != 0.0) {
            for (double& weight : tap.weights) {
                weight /= sum;
            }
        }
    }
    return taps;
}

// Resizes the rows first, then the columns of that intermediate image. The intermediate values are
// already rounded and clamped to bytes.
Gray resample_lanczos(const Gray& source, int width, int height) {
    const std::vector<Taps> columns = lanczos_taps(source.width, width);
    Gray across(width, source.height);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Taps& tap = columns[static_cast<std::size_t>(x)];
            double value = 0.0;
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                value += tap.weights[k] * source.at(tap.first + static_cast<int>(k), y);
            }
            across.at(x, y) = to_byte(value);
        }
    }
    const std::vector<Taps> rows = lanczos_taps(source.height, height);
    Gray result(width, height);
    for (int y = 0; y < height; ++y) {
        const Taps& tap = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            double value = 0.0;
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                value += tap.weights[k] * across.at(x, tap.first + static_cast<int>(k));
            }
            result.at(x, y) = to_byte(value);
        }
    }
    return result;
}

// Maximum over a k × k window centred on each pixel; the window is cut at the
// edges, which for a maximum equals mirroring the image there.
Gray dilate(const Gray& source, int kernel) {
    // Two passes, along rows and then along columns, give the same maximum as the full square with
    // far fewer reads. Kernels are meant to be odd: 5 reaches 2 pixels to either side, and 1
    // copies the image.
    const int half = kernel / 2;
    Gray across(source.width, source.height);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            std::uint8_t value = 0;
            for (int i = std::max(0, x - half); i <= std::min(source.width - 1, x + half); ++i) {
                value = std::max(value, source.at(i, y));
            }
            across.at(x, y) = value;
        }
    }
    Gray result(source.width, source.height);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            std::uint8_t value = 0;
            for (int j = std::max(0, y - half); j <= std::min(source.height - 1, y + half); ++j) {
                value = std::max(value, across.at(x, j));
            }
            result.at(x, y) = value;
        }
    }
    return result;
}

// Separable Gaussian with the radius as standard deviation; edge pixels extend
// outwards.
Gray gaussian_blur(const Gray& source, double radius) {
    // Cuts the bell curve at three standard deviations: the radii 0.7 and 0.95 both give half = 3,
    // thus 7 weights. The radius must be above 0, as it is divided by below.
    const int half = static_cast<int>(std::ceil(3.0 * radius));
    std::vector<double> kernel;
    double sum = 0.0;
    for (int i = -half; i <= half; ++i) {
        kernel.push_back(std::exp(-(i * i) / (2.0 * radius * radius)));
        sum += kernel.back();
    }
    // Without this the blur would brighten or darken even areas.
    for (double& weight : kernel) {
        weight /= sum;
    }
    const auto blur_pass = [&](const Gray& in, bool horizontal) {
        Gray out(in.width, in.height);
        for (int y = 0; y < in.height; ++y) {
            for (int x = 0; x < in.width; ++x) {
                double value = 0.0;
                for (int i = -half; i <= half; ++i) {
                    const int sx = horizontal ? std::clamp(x + i, 0, in.width - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + i, 0, in.height - 1);
                    value += kernel[static_cast<std::size_t>(i + half)] * in.at(sx, sy);
                }
                out.at(x, y) = to_byte(value);
            }
        }
        return out;
    };
    return blur_pass(blur_pass(source, true), false);
}

// What leaves one edge comes in at the opposite edge.
Gray shift_cyclic(const Gray& source, int dx, int dy) {
    Gray result(source.width, source.height);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            // The remainder of a negative number is negative in C++, so the width is added and the
            // remainder taken again: x = 0 with dx = -1 and width 32 gives 31.
            const int tx = ((x + dx) % source.width + source.width) % source.width;
            const int ty = ((y + dy) % source.height + source.height) % source.height;
            result.at(tx, ty) = source.at(x, y);
        }
    }
    return result;
}

// What leaves the image is dropped and what comes in is empty, so a shadow
// that reaches the bottom edge does not reappear along the top.
Gray shift_clipped(const Gray& source, int dx, int dy) {
    Gray result(source.width, source.height);
    // The bounds admit just those source pixels whose target lies inside: with dx = 1 and width
    // 32, x runs from 0 to 30 and writes 1 to 31.
    for (int y = std::max(0, -dy); y < std::min(source.height, source.height - dy); ++y) {
        for (int x = std::max(0, -dx); x < std::min(source.width, source.width - dx); ++x) {
            result.at(x + dx, y + dy) = source.at(x, y);
        }
    }
    return result;
}

// Both images must have the same size. Where b is larger the result is 0, as a byte would
// otherwise wrap round to a high value.
Gray subtract_clipped(const Gray& a, const Gray& b) {
    Gray result(a.width, a.height);
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        result.pixels[i] = a.pixels[i] > b.pixels[i] ? static_cast<std::uint8_t>(a.pixels[i] - b.pixels[i]) : 0;
    }
    return result;
}

// Scales the mask with its proportions kept and centres it in an empty square. The layout keeps
// the fitted size within the square, so the unchecked writes stay inside as long as size is
// positive and padding not negative.
Gray fit_mask(const Gray& mask, int size, int padding) {
    const IconLayout layout = icon_layout(size, padding, mask.width, mask.height);
    const Gray fitted = resample_lanczos(mask, layout.fitted_width, layout.fitted_height);
    Gray square(size, size);
    for (int y = 0; y < fitted.height; ++y) {
        for (int x = 0; x < fitted.width; ++x) {
            square.at(layout.offset_x + x, layout.offset_y + y) = fitted.at(x, y);
        }
    }
    return square;
}

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Accepts exactly "#" and six hex digits of either case: "#1A2b3C" gives 26, 43 and 60. Anything
// else throws std::invalid_argument.
Rgb parse_colour(std::string_view text) {
    const auto hex = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = at; i < at + 2; ++i) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                throw std::invalid_argument("Invalid colour: " + std::string(text));
            }
            value = value * 16 + digit;
        }
        return value;
    };
    // Has to come before the calls of hex, which index the text without checking its length.
    if (text.size() != 7 || text[0] != '#') {
        throw std::invalid_argument("Invalid colour: " + std::string(text));
    }
    return {hex(1), hex(3), hex(5)};
}

// Straight (not premultiplied) "over": the layer's alpha is its own alpha
// scaled by the mask.
void paint_layer(QImage& image, const Gray& mask, int red, int green, int blue, int alpha) {
    // The image must be in Format_ARGB32, as its lines are read and written as unpremultiplied
    // QRgb values, and the mask must cover the whole image.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double src_a = alpha / 255.0 * (mask.at(x, y) / 255.0);
            // Besides saving work, this keeps out_a above 0, so mix never divides by zero on a
            // transparent pixel.
            if (src_a <= 0.0) {
                continue;
            }
            const QRgb dst = line[x];
            const double dst_a = qAlpha(dst) / 255.0;
            const double out_a = src_a + dst_a * (1.0 - src_a);
            const auto mix = [&](int src, int dst_channel) {
                // Both colours count by their share of the resulting alpha. A channel of 11 at
                // alpha 180 under a full mask, laid over an opaque 255, gives 83.
                return static_cast<int>(to_byte((src * src_a + dst_channel * dst_a * (1.0 - src_a)) / out_a));
            };
            line[x] = qRgba(mix(red, qRed(dst)), mix(green, qGreen(dst)), mix(blue, qBlue(dst)),
                            static_cast<int>(to_byte(out_a * 255.0)));
        }
    }
}

// Goes through UTF-16, so umlauts in a path do not depend on the system's code page.
QString to_qstring(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

// Guards the two variables below, which hold one template at a time; a null cached_mask means
// nothing is loaded yet.
std::mutex cache_mutex;
std::filesystem::path cached_source;
QImage cached_mask;

}  // namespace

// Computes all measures without drawing. The template sides must be positive, since they are
// divided by. For size 32, padding 3 and a template of 256 × 128, inner is 26, the fitted size 26
// × 13 and the offset 3 and 9.
IconLayout icon_layout(int size, int padding, int template_width, int template_height) {
    IconLayout layout;
    layout.margin = padding;
    layout.inner = std::max(1, size - 2 * padding);
    // The smaller ratio wins, so the longer side fills the inner square and the other one fits
    // too.
    const double scale = std::min(static_cast<double>(layout.inner) / template_width,
                                  static_cast<double>(layout.inner) / template_height);
    layout.fitted_width = std::max(1, static_cast<int>(std::floor(template_width * scale)));
    layout.fitted_height = std::max(1, static_cast<int>(std::floor(template_height * scale)));
    layout.offset_x = (size - layout.fitted_width) / 2;
    layout.offset_y = (size - layout.fitted_height) / 2;
    const bool large = size >= 48;
    // The kernels add 5, 3 and 1 pixels around the outline from size 48 on, and 4, 2 and 0 below.
    // Either way, outer, border and body lie 2 pixels apart.
    layout.outer_kernel = large ? 11 : 9;
    layout.border_kernel = large ? 7 : 5;
    layout.fill_kernel = large ? 3 : 1;
    // Grows with the icon but stays at least one pixel: size 16 gives 1 and 1, size 256 gives 9
    // and 16.
    layout.shadow_dx = std::max(1, size / 28);
    layout.shadow_dy = std::max(1, size / 16);
    layout.highlight_shift = size >= 24 ? -1 : 0;
    return layout;
}

QImage _load_outline_mask(const std::filesystem::path& icon_source) {
    // Held during loading as well, so threads asking at the same time do not decode the file
    // twice.
    const std::lock_guard lock(cache_mutex);
    // Compares the path alone: a file changed on disk under the same path is not read again while
    // its mask is cached.
    if (!cached_mask.isNull() && cached_source == icon_source) {
        return cached_mask;
    }
    const QString path = to_qstring(icon_source);
    if (!std::filesystem::is_regular_file(icon_source)) {
        throw std::runtime_error("Symbolvorlage nicht gefunden: " + path.toStdString());
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        throw std::runtime_error("Symbolvorlage nicht lesbar: " + path.toStdString());
    }
    // Alpha is ignored: the template is opaque by design.
    const QImage colours = image.convertToFormat(QImage::Format_ARGB32);
    Gray mask(colours.width(), colours.height());
    for (int y = 0; y < colours.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(colours.constScanLine(y));
        for (int x = 0; x < colours.width(); ++x) {
            const QRgb pixel = line[x];
            // Luma in 16-bit fixed point: the three weights add up to 65536, and 0x8000 rounds to
            // nearest. White gives 255 and pure red 76.
            const unsigned grey = (static_cast<unsigned>(qRed(pixel)) * 19595U +
                                   static_cast<unsigned>(qGreen(pixel)) * 38470U +
                                   static_cast<unsigned>(qBlue(pixel)) * 7471U + 0x8000U) >>
                                  16U;
            // Inverts while thresholding: dark strokes become 255 and the light ground 0. The
            // result has no grey steps; these come in when the mask is resized.
            mask.at(x, y) = grey < 210U ? 255 : 0;
        }
    }
    // Stored just after success, so a failed load leaves the previous template in the cache.
    cached_source = icon_source;
    cached_mask = to_qimage(mask);
    return cached_mask;
}

// The same fitting step that create_tevlo_icon uses, with QImage on both sides.
QImage _fit_outline_mask(const QImage& outline_mask, int size, int padding) {
    return to_qimage(fit_mask(from_qimage(outline_mask), size, padding));
}

// Throws std::invalid_argument for a size below 1 or a malformed colour, and std::runtime_error
// when the template is missing or unreadable.
QImage create_tevlo_icon(const std::filesystem::path& icon_source, std::string_view fill_color, int size) {
    if (size <= 0) {
        throw std::invalid_argument("Icon size must be positive: " + std::to_string(size));
    }
    // Leaves room for the thickened outline and its glow: 3 pixels at sizes 16 and 32, 5 at 48, 28
    // at 256.
    const int padding = std::max(3, size / 9);
    const Gray outline = fit_mask(from_qimage(_load_outline_mask(icon_source)), size, padding);
    const Rgb fill = parse_colour(fill_color);
    // Read for kernels and shifts, which depend on size alone; the 1 × 1 template is a filler, as
    // fit_mask has already done the fitting with the real sides.
    const IconLayout layout = icon_layout(size, padding, 1, 1);

    const Gray outer = dilate(outline, layout.outer_kernel);
    const Gray border = dilate(outline, layout.border_kernel);
    const Gray body = dilate(outline, layout.fill_kernel);
    // What remains is the ring between body and border, so the dark stroke does not lie beneath
    // the body's soft edge at full strength.
    const Gray inner_stroke = subtract_clipped(border, body);
    const Gray glow = gaussian_blur(outer, 0.7);
    const Gray shadow = shift_clipped(gaussian_blur(outer, 0.95), layout.shadow_dx, layout.shadow_dy);
    // The body keeps at least the padding less one pixel off every edge, so
    // nothing wraps round here.
    Gray highlight = shift_cyclic(body, layout.highlight_shift, layout.highlight_shift);
    for (std::uint8_t& value : highlight.pixels) {
        // The mask value 72 and the layer alpha 72 multiply, so the highlight covers with about 8
        // percent.
        value = value != 0 ? 72 : 0;
    }

    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    // Painted from bottom to top, so the order matters: the opaque outer shape hides the middle of
    // shadow and glow and leaves their rims, and the white body goes on after the dark stroke
    // around it.
    paint_layer(icon, shadow, 8, 14, 28, 96);
    paint_layer(icon, glow, fill.red, fill.green, fill.blue, 150);
    paint_layer(icon, outer, fill.red, fill.green, fill.blue, 255);
    paint_layer(icon, inner_stroke, 11, 20, 38, 180);
    paint_layer(icon, body, 255, 255, 255, 255);
    paint_layer(icon, highlight, 255, 255, 255, 72);
    return icon;
}

}  // namespace tevlo::ui
