// The window families as the application sees them: what their windows are
// opened with, the calls that hand each command to its controller, and the
// diagnostics' facts.

#include "app/tevlo_news_watcher.h"
#include "core/paths.h"
#include "platform/known_folders.h"
#include "report/support_texts.h"

#include <QApplication>

namespace tevlo::app {

// A kit borrows the parent and the prompts from this object, so a controller that keeps one must
// not use it after the application object is gone. The prompts pointer is the one held at the time
// of the call, so prompts_ must be set before a kit that needs it is made.
WindowKit TevloNewsWatcherApp::_window_kit() {
    return {.parent = &root, .icon = _window_icon_photo, .prompts = prompts_.get()};
}

// Makes a fresh kit for this one call; the pointer is dereferenced, so it must not be null.
void TevloNewsWatcherApp::_apply_window_icon(QWidget* window) { _window_kit().dress(*window); }

void TevloNewsWatcherApp::show_update_center_window() { update_center_.show_update_center_window(); }

void TevloNewsWatcherApp::_queue_startup_update_check() { update_center_._queue_startup_update_check(); }

// Only passes the reason on; no running or due test is made at this level.
void TevloNewsWatcherApp::_maybe_queue_update_check(const std::string& reason) {
    update_center_._maybe_queue_update_check(reason);
}

void TevloNewsWatcherApp::show_diagnostics_window() { support_windows_.show_diagnostics_window(); }

void TevloNewsWatcherApp::_refresh_diagnostics_window() { support_windows_._refresh_diagnostics_window(); }

void TevloNewsWatcherApp::show_security_window() { support_windows_.show_security_window(); }

void TevloNewsWatcherApp::show_log_window() { support_windows_.show_log_window(); }

void TevloNewsWatcherApp::show_help_dialog() { info_dialogs_.show_help_dialog(); }

void TevloNewsWatcherApp::show_faq_dialog() { info_dialogs_.show_faq_dialog(); }

void TevloNewsWatcherApp::show_release_notes_dialog() { info_dialogs_.show_release_notes_dialog(); }

void TevloNewsWatcherApp::show_info_dialog() { info_dialogs_.show_info_dialog(); }

// Gathers the facts anew on each call, so the text shows the settings as they are at that moment.
std::string TevloNewsWatcherApp::_diagnostics_status_text() {
    report::DiagnosticsFacts facts{
        .program_file = platform::executable_path(),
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
    // Walks the fixed topic list, not the user's set, so the names keep the list's order. Example:
    // with only the first and last listed topics active, those two names are added, the first one
    // leading.
    for (const core::Topic topic : core::TIMELINE_TOPICS) {
        if (settings.active_timeline_topics.contains(topic)) {
            facts.active_topics.emplace_back(to_string(topic));
        }
    }
    // The topic names are filled in after the other facts, so the text has to be built last.
    return report::diagnostics_text(facts);
}

}  // namespace tevlo::app
