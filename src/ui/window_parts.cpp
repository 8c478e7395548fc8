/*
 * Builds the labels and flat buttons that windows share, and brings a window to the front. The
 * button makers pass their text and three colours to one helper, which holds the common shape,
 * font and cursor. Labels take their colours from the palette, the same place set_background()
 * writes to.
 */
#include "ui/window_parts.h"

#include "ui/fonts.h"

#include <QLabel>
#include <QPushButton>

namespace tevlo::ui {
namespace {

QPushButton* make_flat_button(QWidget* parent, const QString& text, const char* background, const char* foreground,
                              const char* pressed) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(text_font(10));
    // The arg() call with several values fills all markers in one pass, so a value that held a
    // "%1" itself would not be replaced again.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; padding: 6px 12px; }"
                                         "QPushButton:pressed { background: %3; }")
                              .arg(QLatin1String(background), QLatin1String(foreground), QLatin1String(pressed)));
    return button;
}

}  // namespace

QLabel* make_label(QWidget* parent, const QFont& font, const char* text_colour, const char* background) {
    auto* label = new QLabel(parent);
    // Texts may come from a web site: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(text_colour));
    // Without a background the label does not fill itself, and what its parent paints shows
    // through.
    if (background != nullptr) {
        palette.setColor(QPalette::Window, QColor(background));
        label->setAutoFillBackground(true);
    }
    label->setPalette(palette);
    return label;
}

void set_background(QWidget* widget, const QColor& background) {
    QPalette palette = widget->palette();
    // An unchanged colour sets no palette, which spares the widget a needless palette change.
    if (palette.color(QPalette::Window) != background) {
        palette.setColor(QPalette::Window, background);
        widget->setPalette(palette);
    }
}

void bring_to_front(QWidget& window) {
    // Clears only the minimised bit, so a maximised window comes back maximised.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

QPushButton* make_row_button(QWidget* parent, const QString& text) {
    return make_flat_button(parent, text, "#E7EEF9", "#173A7A", "#D5E1F3");
}

QPushButton* make_primary_button(QWidget* parent, const QString& text) {
    return make_flat_button(parent, text, "#173A7A", "#FFFFFF", "#0F2A5C");
}

QPushButton* make_close_button(QWidget* parent) { return make_primary_button(parent, QStringLiteral("Schließen")); }

}  // namespace tevlo::ui
