/*
 * Builds three text windows for support on demand and fills them with diagnostics, a checksum
 * report and the log. Opening a window and pressing its refresh button take the same path: a
 * refresh method fetches the text and puts it into the window. Diagnostics and log text are
 * produced directly on the calling thread. The checksum report is computed on a worker thread and
 * comes back as a task in the shared queue, so the windows are touched only where that queue is
 * drained.
 */
#include "app/support_windows_controller.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "core/paths.h"
#include "platform/known_folders.h"
#include "platform/thread_name.h"
#include "report/support_texts.h"
#include "text/text.h"
#include "ui/fonts.h"
#include "ui/qt_text.h"
#include "ui/text_window.h"

#include <QPushButton>

#include <utility>

namespace tevlo::app {

namespace {

// Gives the windows a common title pattern and font; with the title "Protokoll" the caption is the
// application name followed by " - Protokoll".
ui::TextWindowLook look(std::string_view title, QSize size, QSize minimum, bool wrap_words) {
    return {.title = ui::qt_text(core::APP_NAME) + QStringLiteral(" - ") + ui::qt_text(title),
            .size = size,
            .minimum = minimum,
            .font = ui::mono_font(9),
            .wrap_words = wrap_words};
}

}  // namespace

SupportWindowsController::SupportWindowsController(WindowKit kit, std::shared_ptr<core::UiQueue> queue,
                                                   SupportActions actions)
    : kit_(std::move(kit)), queue_(std::move(queue)), actions_(std::move(actions)) {}

// Defaulted here rather than in the header, where TextWindow is only declared: unique_ptr needs
// the complete type to delete it.
SupportWindowsController::~SupportWindowsController() = default;

void SupportWindowsController::show_diagnostics_window() {
    if (!_diagnostics_window) {
        _diagnostics_window = std::make_unique<ui::TextWindow>(
            look("Diagnose / Reparatur", QSize(900, 640), QSize(720, 420), true), kit_.icon, kit_.parent);
        kit_.dress(*_diagnostics_window);
        _diagnostics_window->add_button(QStringLiteral("Aktualisieren"), [this] { _refresh_diagnostics_window(); });
        _diagnostics_window->add_button(QStringLiteral("Autostart reparieren"), [this] { actions_.repair_autostart(); });
        _diagnostics_window->add_button(QStringLiteral("Fehlerbericht erstellen"), [this] { actions_.report_issue(); });
        // The text is read at the click, so the copy matches what the window shows then, not what
        // it held when the button was made.
        _diagnostics_window->add_button(QStringLiteral("Text kopieren"), [this] {
            kit_.copy_to_clipboard(text::trim(_diagnostics_window->text().toStdString()));
        });
    }
    _refresh_diagnostics_window();
    _diagnostics_window->show_and_raise();
}

// Does nothing before the first opening, so a refresh alone never creates the window.
void SupportWindowsController::_refresh_diagnostics_window() {
    if (_diagnostics_window) {
        _diagnostics_window->set_text(ui::qt_text(actions_.diagnostics_text()));
    }
}

void SupportWindowsController::show_security_window() {
    if (!_security_window) {
        _security_window = std::make_unique<ui::TextWindow>(
            look("Sicherheit / Prüfsummen", QSize(860, 600), QSize(700, 420), true), kit_.icon, kit_.parent);
        kit_.dress(*_security_window);
        _security_window->add_button(QStringLiteral("Aktualisieren"), [this] { _refresh_security_window(); });
        // Stored in the same block that creates the window, so the pointer is set whenever
        // _refresh_security_window gets past its window check.
        security_copy_button_ = _security_window->add_button(QStringLiteral("Text kopieren"), [this] {
            kit_.copy_to_clipboard(text::trim(_security_window->text().toStdString()));
        });
    }
    _refresh_security_window();
    _security_window->show_and_raise();
}

void SupportWindowsController::_refresh_security_window() {
    if (!_security_window) {
        return;
    }
    _security_window->set_text(QStringLiteral("Sicherheit / Prüfsummen\n\nPrüfsummen werden berechnet ..."));
    security_copy_button_->setEnabled(false);
    // Stopping the old worker cannot recall a result it has already queued. If run 1 has queued
    // its text and a refresh starts run 2, the task still carries 1, no longer matches, and is
    // dropped.
    const unsigned generation = ++security_generation_;
    // Assigning stops a computation still running and waits for it; it
    // leaves off after the block it is reading.
    security_worker_ = std::jthread([this, generation, queue = queue_, program = platform::executable_path(),
                                     resources = core::_resource_root()](std::stop_token stop) {
        core::set_thread_name("security-checksums");
        platform::set_os_thread_name("security-checksums");
        std::string text = report::security_report_text(program, resources, stop);
        // A stopped run may hold an incomplete report, so nothing is queued. A stop arriving just
        // after this test is caught by the generation comparison.
        if (stop.stop_requested()) {
            return;
        }
        queue->push([this, generation, text = std::move(text)] {
            if (_security_window && generation == security_generation_) {
                _security_window->set_text(ui::qt_text(text));
                security_copy_button_->setEnabled(true);
            }
        });
    });
}

// Unlike the other two windows, this one does not wrap words, so long log lines stay on one line.
void SupportWindowsController::show_log_window() {
    if (!_log_window) {
        _log_window = std::make_unique<ui::TextWindow>(look("Protokoll", QSize(940, 640), QSize(720, 420), false),
                                                       kit_.icon, kit_.parent);
        kit_.dress(*_log_window);
        _log_window->add_button(QStringLiteral("Aktualisieren"), [this] { _refresh_log_window(); });
        _log_window->add_button(QStringLiteral("Pfad kopieren"),
                                [this] { kit_.copy_to_clipboard(platform::path_to_utf8(core::log_file_path())); });
    }
    _refresh_log_window();
    _log_window->show_and_raise();
}

void SupportWindowsController::_refresh_log_window() {
    if (_log_window) {
        // Looked up once per refresh, so the caption names the very file the text was read from.
        const std::filesystem::path file = core::log_file_path();
        _log_window->set_caption(ui::qt_text(platform::path_to_utf8(file)));
        _log_window->set_text(ui::qt_text(report::log_window_text(file)), true);
    }
}

}  // namespace tevlo::app
