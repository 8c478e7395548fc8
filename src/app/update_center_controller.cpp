/*
 * Runs the update check and carries its outcome into the settings, the log and the update centre
 * window. Checks start at program start, after news checks or on request, and each path gives way
 * to a check already running. The outcome returns through the UI queue to one method, which
 * reports the end to the checker, stamps and saves the settings and refreshes the status text. A
 * newer version with a known number also brings up a question that can open the versions page.
 */
#include "app/update_center_controller.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "core/paths.h"
#include "text/dates.h"
#include "ui/update_center_window.h"
#include "updates/update_texts.h"
#include "updates/version_catalog.h"

#include <utility>
#include <vector>

namespace tevlo::app {

// The checker's callback shares ownership of the queue, so the queue lives at least as long as
// that callback.
UpdateCenterController::UpdateCenterController(updates::UpdateChecker::Worker worker,
                                               settings::AppSettings& settings, core::UserPrompts& prompts,
                                               std::shared_ptr<core::UiQueue> queue, WindowKit kit,
                                               UpdateHooks hooks)
    : settings_(settings),
      prompts_(prompts),
      kit_(std::move(kit)),
      hooks_(std::move(hooks)),
      checker_(std::move(worker), [this, queue = std::move(queue)](updates::UpdateOutcome outcome) {
          // The outcome moves into the queued function, so settings, prompts and window are
          // touched when the queue runs it, not inside the checker's callback.
          queue->push([this, outcome = std::move(outcome)] { _apply_update_check_result(outcome); });
      }) {}

// Defined here because `unique_ptr` needs the complete window type to delete it, and the header
// only declares that type.
UpdateCenterController::~UpdateCenterController() = default;

void UpdateCenterController::_queue_startup_update_check() {
    if (checker_.running()) {
        return;
    }
    core::get_logger().info("Update-Pruefung gestartet | grund=Programmstart");
    checker_.start("startup-update-check");
}

void UpdateCenterController::_maybe_queue_update_check(const std::string& reason) {
    // A pending repeat is enough even when the stored time alone would not make a check due.
    if (checker_.running() || !(checker_.repeat_pending() || _is_update_check_due())) {
        return;
    }
    core::get_logger().info("Update-Prüfung gestartet | grund=%s", reason);
    checker_.start("update-check");
}

void UpdateCenterController::run_update_check_now() {
    if (checker_.running()) {
        _refresh_update_center_status("Update-Prüfung läuft bereits.");
        return;
    }
    core::get_logger().info("Update-Pruefung gestartet | grund=Update-Center");
    _refresh_update_center_status("Update-Prüfung läuft ...");
    checker_.start("manual-update-check");
}

bool UpdateCenterController::_is_update_check_due() const {
    return updates::is_update_check_due(settings_.last_update_check_iso, hooks_.now());
}

void UpdateCenterController::_apply_update_check_result(const updates::UpdateOutcome& outcome) {
    checker_.finished();
    if (!outcome.success) {
        // A failure counts as a check, except the very first: that one is
        // tried again after the next successful news check.
        if (!settings_.last_update_check_iso.empty()) {
            // The failure's time replaces the stored one, so the next due test works from this
            // attempt.
            checker_.set_repeat_pending(false);
            settings_.last_update_check_iso = text::format_iso_second(hooks_.now());
            hooks_.save_settings();
        } else {
            // The stored time stays empty, and the flag lets `_maybe_queue_update_check` start the
            // repeat.
            checker_.set_repeat_pending(true);
        }
        core::get_logger().warning("Update-Prüfung fehlgeschlagen | meldung=%s", outcome.error_message);
        _refresh_update_center_status("Update-Prüfung fehlgeschlagen: " + outcome.error_message);
        return;
    }
    checker_.set_repeat_pending(false);
    settings_.last_update_check_iso = text::format_iso_second(hooks_.now());
    hooks_.save_settings();
    core::get_logger().info("Update-Prüfung abgeschlossen | remote=%s | neuer=%s",
                            outcome.remote_version.empty() ? std::string("unbekannt") : outcome.remote_version,
                            outcome.newer_available);
    // A newer version without a number is not announced; the status then reports that none was
    // found.
    const bool announce = outcome.newer_available && !outcome.remote_version.empty();
    const std::string result =
        announce ? "Neue Version gefunden: " + outcome.remote_version : std::string("Keine neuere Version gefunden.");
    // The question below waits for its answer, so the centre gets the result before it opens.
    _refresh_update_center_status(result);
    if (announce) {
        _show_update_notice(outcome.remote_version);
        // The notice recorded the version; the centre shows it at once.
        _refresh_update_center_status(result);
    }
}

void UpdateCenterController::_show_update_notice(const std::string& remote_version) {
    // Saved before the question, so the record does not depend on the answer. Nothing here
    // compares it with the version recorded earlier: a later check that reports the same newer
    // version asks again.
    settings_.last_update_notice_version = remote_version;
    hooks_.save_settings();
    core::get_logger().info("Update-Hinweis angezeigt | version=%s", remote_version);
    if (prompts_.ask_yes_no(updates::update_notice_text(remote_version, core::site().WEBSITE_VERSIONS_PAGE_URL))) {
        hooks_.open_url(core::site().WEBSITE_VERSIONS_PAGE_URL);
    }
}

// Reads the local versions file anew on each call and takes its first entry as the latest; without
// entries that field stays empty.
std::string UpdateCenterController::_update_center_status_text(const std::string& extra) const {
    const std::vector<updates::VersionEntry> local =
        updates::parse_versions_text(updates::load_versions_text(core::_resource_path(core::VERSIONS_FILENAME)));
    return updates::update_center_status_text(
        {
            .local_latest = local.empty() ? std::string() : local.front().version,
            .last_check_iso = settings_.last_update_check_iso,
            .last_notice_version = settings_.last_update_notice_version,
            .versions_page_url = core::site().WEBSITE_VERSIONS_PAGE_URL,
        },
        extra);
}

void UpdateCenterController::_refresh_update_center_status(const std::string& extra) {
    if (window_) {
        window_->set_status_text(_update_center_status_text(extra));
    }
}

void UpdateCenterController::show_update_center_window() {
    if (!window_) {
        window_ = std::make_unique<ui::UpdateCenterWindow>(
            ui::UpdateCenterActions{
                .check_now = [this] { run_update_check_now(); },
                .open_versions_page = [this] { hooks_.open_url(core::site().WEBSITE_VERSIONS_PAGE_URL); },
                .show_release_notes = [this] { hooks_.show_release_notes(); },
            },
            kit_.icon, kit_.parent);
        kit_.dress(*window_);
    }
    // Refreshes made while no window existed were dropped, so the text is built at every opening.
    // No extra line is passed, so the message of an earlier check disappears.
    _refresh_update_center_status();
    window_->show_and_raise();
}

}  // namespace tevlo::app
