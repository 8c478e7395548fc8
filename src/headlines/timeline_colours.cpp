/*
 * Looks up the accent colour of a topic kind and mixes pale card backgrounds from it.
 * _timeline_card_background chains the other two: the kind selects a colour, the read state
 * selects the share of white, and _tint_color blends them. Nothing is kept between calls.
 */
#include "headlines/timeline_colours.h"

#include "text/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tevlo::headlines {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> KIND_COLORS{{
    {"news", "#B33A3A"},
    {"comments", "#336B87"},
    {"jobs", "#1F7A53"},
    {"homes", "#8A5A00"},
    {"meetings", "#5A4AB0"},
}};

constexpr double READ_WHITE_RATIO = 0.76;
constexpr double UNREAD_WHITE_RATIO = 0.62;
constexpr std::string_view PLAIN_CARD_BACKGROUND = "#F6FAFF";

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string_view _timeline_kind_color(std::string_view kind) {
    for (const auto& [name, colour] : KIND_COLORS) {
        if (name == kind) return colour;
    }
    return {};
}

std::string _tint_color(std::string_view colour, double white_ratio) {
    const std::string stripped = text::trim(colour);
    std::string_view digits = stripped;
    if (digits.starts_with('#')) digits.remove_prefix(1);
    // hex_digit gives -1 for a character that is no digit, so this check has to stand before the
    // channel arithmetic below.
    if (digits.size() != 6 || !std::ranges::all_of(digits, [](char c) { return hex_digit(c) >= 0; })) {
        return std::string(colour);
    }
    constexpr std::string_view upper_hex = "0123456789ABCDEF";
    std::string tinted = "#";
    for (std::size_t at = 0; at < 6; at += 2) {
        // Example with "#B33A3A" and ratio 0.62: B3 is 179, 179 * 0.38 + 255 * 0.62 = 226.12,
        // rounded 226, written "E2". The whole result is "#E2B4B4".
        const int channel = hex_digit(digits[at]) * 16 + hex_digit(digits[at + 1]);
        // nearbyint rounds in the default mode, to nearest with ties to even.
        const double mixed = std::nearbyint(channel * (1.0 - white_ratio) + 255.0 * white_ratio);
        // A ratio outside 0 to 1 can push the mix below 0 or above 255; the clamp keeps both
        // indexes into upper_hex within its 16 digits.
        const auto value = static_cast<std::size_t>(std::clamp(mixed, 0.0, 255.0));
        tinted += upper_hex[value / 16];
        tinted += upper_hex[value % 16];
    }
    return tinted;
}

std::string _timeline_card_background(std::string_view kind, bool read) {
    const std::string_view colour = _timeline_kind_color(kind);
    if (colour.empty()) return std::string(PLAIN_CARD_BACKGROUND);
    return _tint_color(colour, read ? READ_WHITE_RATIO : UNREAD_WHITE_RATIO);
}

}  // namespace tevlo::headlines
