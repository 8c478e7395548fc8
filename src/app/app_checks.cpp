// The check cycle of the application object: planning the next check, running
// it on a worker thread and applying its outcome.

#include "app/tevlo_news_watcher.h"
#include "checks/check_planning.h"
#include "checks/result_merge.h"
#include "core/app_logging.h"
#include "core/paths.h"
#include "text/dates.h"
#include "news/news_service.h"
#include "platform/memory.h"
#include "platform/thread_name.h"

#include <thread>

namespace tevlo::app {

using namespace std::chrono;

// Runs the news check as a cycle. A start hands copies of the current entries to a detached
// worker, the worker pushes its outcome onto the interface queue, and one of two handlers there
// updates the settings and plans the next check. The scheduler carries the running mark, which is
// set before the thread starts and cleared by the handler, so a second start in between is turned
// away. Planning may replace the stored number of requests with one the scheduler can use.
void TevloNewsWatcherApp::_ensure_schedule_selection() {
    settings.requests_per_day = scheduler_.usable_request_count(_effective_requests_per_day());
}

void TevloNewsWatcherApp::_cancel_scheduled_check() { scheduler_.cancel(); }

// Cancels the earlier plan first, so repeated calls replace it instead of adding to it. A watcher
// that is switched off ends up without a plan. The immediate path does not consult the request
// profile; the other one does, and falls back to a retry when the profile is unusable.
void TevloNewsWatcherApp::_schedule_next_check(bool immediate) {
    _cancel_scheduled_check();
    if (!settings.is_active) {
        return;
    }
    if (immediate) {
        scheduler_.plan_first();
        return;
    }
    try {
        _ensure_schedule_selection();
        scheduler_.plan_next(_effective_requests_per_day());
    } catch (const checks::ScheduleProfileError& error) {
        // Armed before the refresh, so a refresh that fails to save cannot
        // leave the watcher without a planned check.
        scheduler_.plan_retry();
        _last_health_state = core::FetchStatus::warning;
        _last_warning_text = std::string("Zeitplanfehler: ") + error.what();
        _refresh_visual_state_logged();
    }
}

void TevloNewsWatcherApp::trigger_check() { _start_check(false); }

// Tests for a running check before _start_check does, so the log can tell a skipped manual request
// from a started one. A skipped request leaves the plan as it is.
void TevloNewsWatcherApp::request_check_now() {
    if (scheduler_.check_running()) {
        core::get_logger().info("Manuelle Abfrage übersprungen | bereits aktiv");
        return;
    }
    core::get_logger().info("Manuelle Abfrage angefordert");
    _start_check(true);
}

void TevloNewsWatcherApp::_start_check(bool manual) {
    if (scheduler_.check_running()) {
        core::get_logger().info("Abfrage übersprungen | läuft bereits | manuell=%s", manual);
        // An automatic start that meets a running check plans the following one here, while a
        // manual one leaves the existing plan alone.
        if (settings.is_active && !manual) {
            _schedule_next_check(false);
        }
        return;
    }
    // While the watcher is off, an automatic start gets no further than this call, which cancels
    // the plan and returns. A manual check still runs.
    if (!settings.is_active && !manual) {
        _schedule_next_check(false);
        return;
    }
    // Marked before the thread exists, so another start cannot slip in before the outcome arrives.
    // Each way out of the worker has to lead to check_finished, or later starts would be refused.
    scheduler_.check_started();
    core::get_logger().info("Abruf gestartet | manuell=%s | aktiv=%s | profil=%s", manual, settings.is_active,
                            _effective_requests_per_day());

    // The worker gets copies only; the lists stay the interface thread's.
    news::FetchRequest request;
    request.limit = core::MAX_TIMELINE_ENTRY_COUNT;
    request.etag = settings.news_etag;
    request.last_modified = settings.news_last_modified;
    // Copies only what is not archived: of 50 entries with 20 archived, the worker receives 30.
    const auto current = [](const auto& list) {
        std::remove_cvref_t<decltype(list)> copies;
        std::copy_if(list.begin(), list.end(), std::back_inserter(copies), [](const auto& entry) { return !entry.archived; });
        return copies;
    };
    request.cached_articles = current(settings.entries.articles);
    request.cached_comments = current(settings.entries.comments);
    request.cached_service_entries = current(settings.entries.service_entries);
    request.known_entry_times_path = _entry_times_path;

    std::thread([this, queue = _ui_queue, fetch = fetch_, request = std::move(request), manual] {
        core::set_thread_name("news-fetch");
        platform::set_os_thread_name("news-fetch");
        try {
            // The shared pointer keeps the queued lambda copyable, and the result is moved out
            // once, when the task runs.
            auto result = std::make_shared<news::NewsFetchResult>(fetch(request));
            queue->push([this, result, manual] { _apply_fetch_result(std::move(*result), manual); });
        } catch (const news::NewsServiceError& error) {
            queue->push([this, error] { _handle_news_error(error); });
        } catch (...) {
            // Anything else that is thrown is turned into a warning and takes the same handler. An
            // exception leaving the thread function would end the program.
            const news::NewsServiceError unexpected(core::FetchStatus::warning,
                                                    "Unerwarteter Zustand: " + core::current_error_text());
            queue->push([this, unexpected] { _handle_news_error(unexpected); });
        }
    }).detach();
}

void TevloNewsWatcherApp::_apply_fetch_result(news::NewsFetchResult result, bool manual) {
    try {
        const local_seconds now = _now_seconds();
        // These values are read out first because the result is moved into the merge below.
        const std::string etag = result.etag;
        const std::string last_modified = result.last_modified;
        const bool not_modified = result.not_modified;
        if (result.pages_left_unread > 0) {
            core::get_logger().warning("Abruf-Frist erreicht | ungelesene_seiten=%s | frist_sekunden=%s",
                                       result.pages_left_unread, news::CHECK_DEADLINE_SECONDS);
        }
        // Merges into the lists as they are now, not into the copies sent with the request, so
        // changes made during the fetch are taken into account.
        checks::MergedEntries merged =
            checks::merge_fetch_result(settings.entries, std::move(result), settings.active_timeline_topics, now);
        settings.entries = std::move(merged.lists);
        // The limit comes before the entry times, so that file is written from the lists that
        // remain.
        _enforce_archive_limit_in_settings();
        _maybe_write_local_entry_times();
        // An empty value keeps the stored validator. One that is present but not plausible clears
        // it, so the next request carries an empty one.
        if (!etag.empty()) {
            settings.news_etag = news::plausible_validator(etag) ? etag : std::string();
        }
        if (!last_modified.empty()) {
            settings.news_last_modified = news::plausible_validator(last_modified) ? last_modified : std::string();
        }
        settings.last_check_iso = text::format_iso_second(now);
        _last_health_state = core::FetchStatus::active;
        _last_warning_text.clear();
        scheduler_.check_finished();
        const checks::NewEntryCounts& counts = merged.counts;
        core::get_logger().info(
            "Abruf abgeschlossen | manuell=%s | status=%s | artikel=%s | neue_artikel=%s | kommentare=%s | "
            "neue_kommentare=%s | service=%s | neue_service=%s | not_modified=%s",
            manual, to_string(_last_health_state), settings.entries.articles.size(), counts.articles, settings.entries.comments.size(),
            counts.comments, settings.entries.service_entries.size(), counts.service_entries, not_modified);
        if (!settings.install_stat_sent) {
            _queue_install_stat_ping();
        }
        _maybe_queue_update_check("erster Internetkontakt");
        // With 0 articles, 2 comments and 0 service entries this speaks and queues the reminder
        // with its reset flag set; three zeros stay silent.
        if (_effective_sound_enabled() && (counts.articles > 0 || counts.comments > 0 || counts.service_entries > 0)) {
            _announce_new_items_async(counts.articles, counts.comments, counts.service_entries);
            _queue_sound_reminder_if_needed(true);
        }
        _refresh_visual_state();
    } catch (const std::exception&) {
        // The check must not stay marked as running; the cycle goes on.
        scheduler_.check_finished();
        core::get_logger().exception("Abruf-Ergebnis konnte nicht angewendet werden | fehler=%s", core::current_error_text());
    }
    // Stands after the try block, so the next check is planned whether the result could be applied
    // or not.
    _schedule_next_check(false);
    // A check's pages and lists were large for a moment; the program now waits for hours.
    platform::release_free_memory();
}

void TevloNewsWatcherApp::_handle_news_error(const news::NewsServiceError& error) {
    settings.last_check_iso = text::format_iso_second(_now_seconds());
    _last_health_state = error.status();
    _last_warning_text = error.what();
    scheduler_.check_finished();
    core::get_logger().warning("Abruf fehlgeschlagen | status=%s | meldung=%s", to_string(error.status()), error.what());
    if (const std::optional<seconds> wait = error.retry_after()) {
        core::get_logger().info("Tevlo News bittet um eine Pause | sekunden=%s", wait->count());
        // The pause must reach the scheduler before _schedule_next_check below asks it for a plan.
        scheduler_.hold_off(*wait);
    }
    _refresh_visual_state_logged();
    _schedule_next_check(false);
    // A check refused for a page too large held it for a moment too.
    platform::release_free_memory();
}

void TevloNewsWatcherApp::_queue_install_stat_ping() {
    if (settings.install_stat_sent) {
        return;
    }
    const std::string address =
        core::site().INSTALL_STAT_BASE_URL + "/" + std::string(core::APP_VERSION) + "/" + registry.installation_id();
    // Set before the answer is known, so a check that finishes meanwhile does not queue a second
    // call. A failure does not clear it again.
    settings.install_stat_sent = true;
    std::thread([address] {
        try {
            net::HttpClient().get(address, {}, seconds(core::INSTALL_STAT_TIMEOUT_SECONDS));
            core::get_logger().info("Einmaliger Statistikabruf erfolgreich");
        } catch (const std::exception&) {
            // Nothing but this line depends on the answer.
            core::get_logger().warning("Einmaliger Statistikabruf fehlgeschlagen");
        }
    }).detach();
}

}  // namespace tevlo::app
