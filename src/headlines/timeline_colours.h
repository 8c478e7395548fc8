#pragma once

// The colours of the timeline: one per topic kind for card borders, badges
// and filter tiles, and the pale card backgrounds mixed from them.

#include <string>
#include <string_view>

namespace tevlo::headlines {

// "news", "comments", "jobs", "homes", "meetings" have a colour ("#RRGGBB");
// any other kind gives an empty text.
std::string_view _timeline_kind_color(std::string_view kind);

// Mixes each channel with white by `white_ratio`, halves rounded to even.
// Surrounding whitespace and a leading "#" are ignored; a colour that is not
// exactly six hexadecimal digits comes back unchanged.
std::string _tint_color(std::string_view colour, double white_ratio);

// Read cards are paler than unread ones; a kind without colour gets the
// neutral card background.
std::string _timeline_card_background(std::string_view kind, bool read);

}  // namespace tevlo::headlines
