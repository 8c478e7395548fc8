/*
 * Opens the program's text windows, each under its own key. The show methods give
 * _show_text_window a key, a title, a function that builds the text and a size, and the map of
 * windows decides whether that function runs at all. For a key already in the map the window is
 * only raised, so title, text and size count on the first opening alone.
 */
#include "app/info_dialogs_controller.h"

#include "core/app_metadata.h"
#include "core/paths.h"
#include "guide/info_texts.h"
#include "ui/fonts.h"
#include "ui/qt_text.h"
#include "ui/text_window.h"
#include "updates/version_catalog.h"

namespace tevlo::app {

namespace {

std::string dialog_title(std::string_view name) { return std::string(core::APP_NAME) + " - " + std::string(name); }

}  // namespace

InfoDialogsController::InfoDialogsController(WindowKit kit) : kit_(std::move(kit)) {}

// Defined here, where TextWindow is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete a window.
InfoDialogsController::~InfoDialogsController() = default;

void InfoDialogsController::show_help_dialog() {
    _show_text_window("help", dialog_title("Hilfe zur Bedienung"), [] { return guide::help_text(); }, QSize(760, 560));
}

void InfoDialogsController::show_faq_dialog() {
    _show_text_window("faq", dialog_title("FAQ"), [] { return guide::faq_text(); }, QSize(760, 560));
}

void InfoDialogsController::show_release_notes_dialog() {
    _show_text_window(
        "release-notes", dialog_title("Release-Hinweise"),
        [] {
            // The version list is read here, on the first opening, not when the controller is
            // made.
            return guide::release_notes_text(updates::load_versions_text(core::_resource_path(core::VERSIONS_FILENAME)),
                                             core::site().APP_WEBSITE);
        },
        QSize(780, 560));
}

void InfoDialogsController::show_info_dialog() {
    _show_text_window(
        "info", dialog_title("Info"),
        [] {
            return guide::info_text({
                .support_mail = std::string(core::SUPPORT_EMAIL()),
                .product_page = core::site().APP_WEBSITE,
                .news_site = core::site().NEWS_WEBSITE,
            });
        },
        QSize(720, 500));
}

// The map keeps ownership; callers only borrow the pointer.
ui::TextWindow* InfoDialogsController::window(const std::string& key) const {
    const auto found = _dialog_windows.find(key);
    return found == _dialog_windows.end() ? nullptr : found->second.get();
}

void InfoDialogsController::_show_text_window(const std::string& key, const std::string& title,
                                              const std::function<std::string()>& build_text, QSize size) {
    // A key must belong to one dialog only: a second dialog under the same key would raise the
    // first one's window.
    if (const auto open = _dialog_windows.find(key); open != _dialog_windows.end()) {
        open->second->show_and_raise();
        return;
    }
    const std::string text = build_text();
    auto window = std::make_unique<ui::TextWindow>(
        ui::TextWindowLook{
            .title = ui::qt_text(title),
            .size = size,
            .minimum = QSize(560, 360),
            .font = ui::text_font(10),
            .wrap_words = true,
        },
        kit_.icon, kit_.parent);
    // The button keeps its own copy of the text. It also captures this controller, which owns the
    // window and must stay in place while it exists.
    window->add_button(QStringLiteral("Text kopieren"), [this, text] { kit_.copy_to_clipboard(text); });
    window->set_text(ui::qt_text(text));
    kit_.dress(*window);
    window->show_and_raise();
    // Stored last: if building or showing throws, the key stays free and the next call tries
    // again.
    _dialog_windows.emplace(key, std::move(window));
}

}  // namespace tevlo::app
