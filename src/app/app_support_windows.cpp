// The support windows: diagnostics, checksums and the log.

#include "app/tevlo_news_watcher.h"
#include "core/app_logging.h"
#include "core/paths.h"
#include "headlines/timeline_model.h"
#include "text/text.h"
#include "platform/known_folders.h"
#include "platform/thread_name.h"
#include "report/support_texts.h"
#include "ui/fonts.h"
#include "ui/qt_text.h"
#include "ui/text_window.h"

#include <QPushButton>

namespace tevlo::app {

namespace {

// Provides the text windows for diagnostics, checksums and the log. Each is built on first
// request, then kept, and refilled whenever it is asked for again. Diagnostics and log are filled
// directly, while the checksums come from a worker thread whose text returns through the interface
// queue. A generation number ties that text to the refresh that asked for it. The refresh methods
// do nothing until their window exists, so they can be called without testing for it.
ui::TextWindowLook look(std::string_view title, QSize size, QSize minimum, bool wrap_words) {
    return {.title = ui::qt_text(core::APP_NAME) + QStringLiteral(" - ") + ui::qt_text(title),
            .size = size,
            .minimum = minimum,
            .font = ui::mono_font(9),
            .wrap_words = wrap_words};
}

}  // namespace

void TevloNewsWatcherApp::_copy_to_clipboard(const std::string& text) {
    // Called from button handlers, and Qt does not support exceptions leaving those, so a failure
    // ends as a log line.
    try {
        prompts_->copy_to_clipboard(text);
    } catch (const std::exception& error) {
        core::get_logger().warning("Zwischenablage nicht verfügbar | fehler=%s", error.what());
    }
}

std::filesystem::path TevloNewsWatcherApp::_current_program_path() const { return platform::executable_path(); }

std::string TevloNewsWatcherApp::_diagnostics_status_text() {
    report::DiagnosticsFacts facts{
        .program_file = _current_program_path(),
        .data_dir = core::_resolve_app_data_dir(),
        .log_file = core::log_file_path(),
        .archive_file = _archive_path,
        .autostart_enabled = settings.autostart_enabled,
        .autostart = _autostart_facts(),
        .last_check_iso = settings.last_check_iso,
        .last_update_check_iso = settings.last_update_check_iso,
        .last_notice_version = settings.last_update_notice_version,
        .active_topics = {},
        .stored_entries = _monitored_entry_count(),
        .registry_snapshot = _registry_snapshot_text(),
    };
    // Walks the fixed topic list and not the set, so the names appear in the program's own order
    // whatever order the set has.
    for (const core::Topic topic : core::TIMELINE_TOPICS) {
        if (settings.active_timeline_topics.contains(topic)) {
            facts.active_topics.emplace_back(to_string(topic));
        }
    }
    return report::diagnostics_text(facts);
}

void TevloNewsWatcherApp::show_diagnostics_window() {
    // The buttons are added only when the window is built; adding them on each call would double
    // them.
    if (!_diagnostics_window) {
        _diagnostics_window = std::make_unique<ui::TextWindow>(look("Diagnose / Reparatur", QSize(900, 640), QSize(720, 420), true),
                                                               _window_icon_photo, &root);
        _apply_window_icon(_diagnostics_window.get());
        _diagnostics_window->add_button(QStringLiteral("Aktualisieren"), [this] { _refresh_diagnostics_window(); });
        _diagnostics_window->add_button(QStringLiteral("Autostart reparieren"),
                                        [this] { _repair_autostart_from_diagnostics(); });
        _diagnostics_window->add_button(QStringLiteral("Fehlerbericht erstellen"), [this] { report_issue(); });
        _diagnostics_window->add_button(QStringLiteral("Text kopieren"), [this] {
            _copy_to_clipboard(text::trim(_diagnostics_window->text().toStdString()));
        });
    }
    // Filled before it is raised, so a window opened again does not show the state of its last
    // use.
    _refresh_diagnostics_window();
    _diagnostics_window->show_and_raise();
}

void TevloNewsWatcherApp::_refresh_diagnostics_window() {
    if (_diagnostics_window) {
        _diagnostics_window->set_text(ui::qt_text(_diagnostics_status_text()));
    }
}

void TevloNewsWatcherApp::show_security_window() {
    if (!_security_window) {
        _security_window = std::make_unique<ui::TextWindow>(look("Sicherheit / Prüfsummen", QSize(860, 600), QSize(700, 420), true),
                                                            _window_icon_photo, &root);
        _apply_window_icon(_security_window.get());
        _security_window->add_button(QStringLiteral("Aktualisieren"), [this] { _refresh_security_window(); });
        // Kept in a member because the refresh switches the button off while there is no finished
        // report to copy.
        _security_copy_button = _security_window->add_button(QStringLiteral("Text kopieren"), [this] {
            _copy_to_clipboard(text::trim(_security_window->text().toStdString()));
        });
    }
    _refresh_security_window();
    _security_window->show_and_raise();
}

void TevloNewsWatcherApp::_refresh_security_window() {
    if (!_security_window) {
        return;
    }
    // Replaces the earlier checksums at once, so they are not taken for the new result while the
    // worker is computing.
    _security_window->set_text(QStringLiteral("Sicherheit / Prüfsummen\n\nPrüfsummen werden berechnet ..."));
    _security_copy_button->setEnabled(false);
    // Raised with each refresh. When it goes from 4 to 5, a text still queued for 4 no longer
    // matches and is dropped.
    const unsigned generation = ++_security_generation;
    // Assigning stops a computation still running and waits for it; it
    // leaves off after the block it is reading.
    _security_worker = std::jthread([this, generation, queue = _ui_queue, program = _current_program_path(),
                                     resources = core::_resource_root()](std::stop_token stop) {
        // Queue and paths were captured as copies, so this thread reads no members; the object is
        // touched only in the task pushed below.
        core::set_thread_name("security-checksums");
        platform::set_os_thread_name("security-checksums");
        std::string text = report::security_report_text(program, resources, stop);
        // A computation that was stopped may have left its text incomplete, so nothing is pushed.
        if (stop.stop_requested()) {
            return;
        }
        queue->push([this, generation, text = std::move(text)] {
            // A newer refresh can begin after the stop test above and before this task runs, so
            // the generation is compared again on the interface thread. The button comes back only
            // together with a matching text.
            if (_security_window && generation == _security_generation) {
                _security_window->set_text(ui::qt_text(text));
                _security_copy_button->setEnabled(true);
            }
        });
    });
}

void TevloNewsWatcherApp::show_log_window() {
    if (!_log_window) {
        // Word wrap is off here, unlike in the other two windows, so long log lines are not broken
        // up.
        _log_window = std::make_unique<ui::TextWindow>(look("Protokoll", QSize(940, 640), QSize(720, 420), false), _window_icon_photo,
                                                       &root);
        _apply_window_icon(_log_window.get());
        _log_window->add_button(QStringLiteral("Aktualisieren"), [this] { _refresh_log_window(); });
        // Asks for the path at the click, not when the window is built, so the copied path is the
        // current one.
        _log_window->add_button(QStringLiteral("Pfad kopieren"),
                                [this] { _copy_to_clipboard(platform::path_to_utf8(core::log_file_path())); });
    }
    _refresh_log_window();
    _log_window->show_and_raise();
}

void TevloNewsWatcherApp::_refresh_log_window() {
    if (_log_window) {
        // Asked for once per refresh, so caption and text belong to the same file.
        const std::filesystem::path file = core::log_file_path();
        _log_window->set_caption(ui::qt_text(platform::path_to_utf8(file)));
        _log_window->set_text(ui::qt_text(report::log_window_text(file)), true);
    }
}

}  // namespace tevlo::app
