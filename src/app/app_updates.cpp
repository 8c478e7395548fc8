// The update check of the application object, its notice and the update centre.

#include "app/tevlo_news_watcher.h"
#include "core/app_logging.h"
#include "core/paths.h"
#include "text/dates.h"
#include "ui/update_center_window.h"
#include "updates/update_texts.h"
#include "updates/version_catalog.h"

namespace tevlo::app {

// Asks neither for a pending repeat nor for the due time, so a call starts a check unless one is
// running.
void TevloNewsWatcherApp::_queue_startup_update_check() {
    if (updates_.running()) {
        return;
    }
    core::get_logger().info("Update-Pruefung gestartet | grund=Programmstart");
    updates_.start("startup-update-check");
}

// A repeat left pending by a failed first check starts a run without asking the due time. Example:
// idle, repeat pending, not due gives a start; idle, no repeat, not due gives none; a running
// check blocks both.
void TevloNewsWatcherApp::_maybe_queue_update_check(const std::string& reason) {
    if (updates_.running() || !(updates_.repeat_pending() || _is_update_check_due())) {
        return;
    }
    core::get_logger().info("Update-Prüfung gestartet | grund=%s", reason);
    updates_.start("update-check");
}

// The user's own request ignores the due time. Unlike the queued checks it answers in the update
// centre, also when a check is already running.
void TevloNewsWatcherApp::run_update_check_now() {
    if (updates_.running()) {
        _refresh_update_center_status("Update-Prüfung läuft bereits.");
        return;
    }
    core::get_logger().info("Update-Pruefung gestartet | grund=Update-Center");
    _refresh_update_center_status("Update-Prüfung läuft ...");
    updates_.start("manual-update-check");
}

bool TevloNewsWatcherApp::_is_update_check_due() const {
    return updates::is_update_check_due(settings.last_update_check_iso, _now_seconds());
}

void TevloNewsWatcherApp::_apply_update_check_result(const updates::UpdateOutcome& outcome) {
    // Reported before the branches, so a failed check ends the run just as a successful one does.
    updates_.finished();
    if (!outcome.success) {
        // A failure counts as a check, except the very first: that one is
        // tried again after the next successful news check.
        if (!settings.last_update_check_iso.empty()) {
            // An earlier time exists, so the failure moves it to now and the next check waits for
            // the due time again.
            updates_.set_repeat_pending(false);
            settings.last_update_check_iso = text::format_iso_second(_now_seconds());
            _save_settings_logged();
        } else {
            // No time is stored, so last_update_check_iso stays empty until a check succeeds; the
            // pending repeat lets _maybe_queue_update_check start the next try.
            updates_.set_repeat_pending(true);
        }
        core::get_logger().warning("Update-Prüfung fehlgeschlagen | meldung=%s", outcome.error_message);
        _refresh_update_center_status("Update-Prüfung fehlgeschlagen: " + outcome.error_message);
        return;
    }
    updates_.set_repeat_pending(false);
    // Saved before the notice asks its question, so the check is on record whatever the answer and
    // however long it takes.
    settings.last_update_check_iso = text::format_iso_second(_now_seconds());
    _save_settings_logged();
    core::get_logger().info("Update-Prüfung abgeschlossen | remote=%s | neuer=%s",
                      outcome.remote_version.empty() ? std::string("unbekannt") : outcome.remote_version,
                      outcome.newer_available);
    // The question and the stored notice version both need a number: newer_available true with an
    // empty remote_version gives false here.
    const bool announce = outcome.newer_available && !outcome.remote_version.empty();
    const std::string result =
        announce ? "Neue Version gefunden: " + outcome.remote_version : std::string("Keine neuere Version gefunden.");
    // Shown first, so the centre has the result while the question is open.
    _refresh_update_center_status(result);
    if (announce) {
        _show_update_notice(outcome.remote_version);
        // The notice recorded the version; the centre shows it at once.
        _refresh_update_center_status(result);
    }
}

// The version is stored and saved before the question, so it is recorded for a no as well as a
// yes; only a yes opens the page.
void TevloNewsWatcherApp::_show_update_notice(const std::string& remote_version) {
    settings.last_update_notice_version = remote_version;
    _save_settings_logged();
    core::get_logger().info("Update-Hinweis angezeigt | version=%s", remote_version);
    if (prompts_->ask_yes_no(updates::update_notice_text(remote_version, core::site().WEBSITE_VERSIONS_PAGE_URL))) {
        _open_url(core::site().WEBSITE_VERSIONS_PAGE_URL);
    }
}

// Reads and parses the version list on each call. The first entry counts as the latest, so the
// list must have the newest on top; an empty list leaves local_latest empty.
std::string TevloNewsWatcherApp::_update_center_status_text(const std::string& extra) const {
    const std::vector<updates::VersionEntry> local =
        updates::parse_versions_text(updates::load_versions_text(core::_resource_path(core::VERSIONS_FILENAME)));
    return updates::update_center_status_text(
        {
            .local_latest = local.empty() ? std::string() : local.front().version,
            .last_check_iso = settings.last_update_check_iso,
            .last_notice_version = settings.last_update_notice_version,
            .versions_page_url = core::site().WEBSITE_VERSIONS_PAGE_URL,
        },
        extra);
}

// Until the centre has been created, no text is built and no version list read, so the check's
// methods can call this without asking for the window.
void TevloNewsWatcherApp::_refresh_update_center_status(const std::string& extra) {
    if (_update_center_window) {
        _update_center_window->set_status_text(_update_center_status_text(extra));
    }
}

// The window is built once and kept; its actions capture this object, so they must not run after
// it is gone.
void TevloNewsWatcherApp::show_update_center_window() {
    if (!_update_center_window) {
        _update_center_window = std::make_unique<ui::UpdateCenterWindow>(
            ui::UpdateCenterActions{
                .check_now = [this] { run_update_check_now(); },
                .open_versions_page = [this] { _open_url(core::site().WEBSITE_VERSIONS_PAGE_URL); },
                .show_release_notes = [this] { show_release_notes_dialog(); },
            },
            _window_icon_photo, &root);
        _apply_window_icon(_update_center_window.get());
    }
    // Builds the text anew on every opening, so times and versions saved meanwhile are shown.
    _refresh_update_center_status();
    _update_center_window->show_and_raise();
}

}  // namespace tevlo::app
