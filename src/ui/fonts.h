#pragma once

// The two faces of every window. Where the Windows faces are missing, the
// DejaVu faces that the set-up installs stand in, so a window looks alike on
// every machine.

#include <QFont>
#include <QStringList>

namespace tevlo::ui {

// Bahnschrift, else DejaVu Sans Condensed.
QFont text_font(int points, bool bold = false);
// Consolas, else DejaVu Sans Mono.
QFont mono_font(int points);

}  // namespace tevlo::ui
