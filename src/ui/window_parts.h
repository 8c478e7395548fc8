#pragma once

// Pieces the program's windows share: labels, backgrounds and the flat
// buttons of a window's bottom row.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tevlo::ui {

// A plain-text label whose text colour, background and font are set once.
QLabel* make_label(QWidget* parent, const QFont& font, const char* text_colour, const char* background = nullptr);
void set_background(QWidget* widget, const QColor& background);
// Shows a window, also from minimised or hidden, raises and focuses it.
void bring_to_front(QWidget& window);

// A flat light button of a bottom row.
QPushButton* make_row_button(QWidget* parent, const QString& text);
// A dark button for a window's main command.
QPushButton* make_primary_button(QWidget* parent, const QString& text);
// The dark "Schließen" button at the right end of a bottom row.
QPushButton* make_close_button(QWidget* parent);

}  // namespace tevlo::ui
