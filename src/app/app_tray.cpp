// The application object's tray: the one place where the visible state is
// worked out, the icon's picture and hover text, and the blinking.

#include "core/app_logging.h"
#include "app/tevlo_news_watcher.h"
#include "headlines/timeline_model.h"
#include "ui/icon_art.h"
#include "notify/tray_state.h"

namespace tevlo::app {

void TevloNewsWatcherApp::_refresh_visual_state() {
    const std::string previous_state = current_state;
    const std::string previous_text = current_state_text;
    const notify::UnreadCounts unread = _unread_counts();
    const std::string summary = headlines::_unread_status_text(unread.articles, unread.comments, unread.service_entries);
    notify::TrayChoice choice = notify::choose_tray_state({
        .is_active = settings.is_active,
        .health_state = _last_health_state,
        .warning_text = _last_warning_text,
        .unread = unread,
        .unread_summary = summary,
    });
    current_state = std::move(choice.state);
    current_state_text = std::move(choice.text);
    if (current_state != previous_state || current_state_text != previous_text) {
        get_logger().info("Tray-Zustand | status=%s | text=%s", current_state, current_state_text);
    }
    if (current_state != previous_state && current_state != STATE_NEW) {
        _blink_phase_on = true;
    }
    _schedule_tray_blink_if_needed();
    _headlines_status_var = current_state_text;
    _headlines_last_check_var = notify::_build_last_check_text(settings.last_check_iso);
    _update_tray();
    _save_archive_entries();
    registry.save(settings);
    _render_headlines();
    _queue_sound_reminder_if_needed(false);
}

void TevloNewsWatcherApp::_update_tray() {
    icon->update(notify::create_tevlo_icon(_icon_source, _current_tray_color()),
                 notify::_build_hover_text(current_state_text, _effective_requests_per_day()), _build_menu());
}

notify::UnreadCounts TevloNewsWatcherApp::_unread_counts() const {
    const news::EntryLists lists = _entry_lists();
    const auto& topics = settings.active_timeline_topics;
    return {
        .articles = headlines::_article_unread_count(lists, topics),
        .comments = headlines::_comment_unread_count(lists, topics),
        .service_entries = headlines::_service_unread_count(lists, topics),
    };
}

std::string TevloNewsWatcherApp::_current_tray_color() const {
    return notify::tray_color(current_state, _blink_phase_on);
}

void TevloNewsWatcherApp::_schedule_tray_blink_if_needed() {
    if (current_state != STATE_NEW) {
        _cancel_tray_blink();
        return;
    }
    if (!_blink_job) {
        _blink_job = timers_->schedule(TRAY_BLINK_INTERVAL_MS, [this] { _tray_blink_tick(); });
    }
}

void TevloNewsWatcherApp::_cancel_tray_blink() {
    _cancel_timer(_blink_job);
    _blink_phase_on = true;
}

void TevloNewsWatcherApp::_tray_blink_tick() {
    _blink_job.reset();
    if (current_state != STATE_NEW) {
        _blink_phase_on = true;
        return;
    }
    _blink_phase_on = !_blink_phase_on;
    _update_tray();
    _schedule_tray_blink_if_needed();
}

}  // namespace tevlo::app
