/*
 * Builds each font from a list of two families that Qt tries in order; the mono font's style hint
 * steers Qt to another fixed-width face when neither is installed.
 */
#include "ui/fonts.h"

#include "core/app_metadata.h"
#include "ui/qt_text.h"

namespace tevlo::ui {

QFont text_font(int points, bool bold) {
    QFont font;
    font.setFamilies(QStringList{qt_text(core::TEXT_FONT_FAMILY), QStringLiteral("DejaVu Sans Condensed")});
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QFont mono_font(int points) {
    QFont font;
    font.setFamilies(QStringList{qt_text(core::MONO_FONT_FAMILY), QStringLiteral("DejaVu Sans Mono")});
    font.setPointSize(points);
    font.setStyleHint(QFont::Monospace);
    return font;
}

}  // namespace tevlo::ui
