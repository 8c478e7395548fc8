/*
 * Gives windows the program's icon and copies text, turning a clipboard exception into a logged
 * warning.
 */
#include "app/window_kit.h"

#include "core/app_logging.h"

#include <QApplication>
#include <QWidget>

#include <exception>

namespace tevlo::app {

void WindowKit::dress(QWidget& window) const {
    window.setWindowIcon(icon);
    // The application-wide icon also serves windows that set none.
    QApplication::setWindowIcon(icon);
}

void WindowKit::copy_to_clipboard(const std::string& text) const {
    try {
        prompts->copy_to_clipboard(text);
    } catch (const std::exception& error) {
        core::get_logger().warning("Zwischenablage nicht verfügbar | fehler=%s", error.what());
    }
}

}  // namespace tevlo::app
