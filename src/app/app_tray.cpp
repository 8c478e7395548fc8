// The application object's tray: the one place where the visible state is
// worked out, and the icon's picture, hover text and menu.

#include "app/tevlo_news_watcher.h"
#include "core/app_logging.h"
#include "headlines/timeline_model.h"
#include "notify/tray_state.h"

namespace tevlo::app {

// Callers change the settings first and then call this, which derives the state anew and passes it
// to the tray, the stores and the window. Nothing is caught here: a save that throws skips the
// steps after it. _refresh_visual_state_logged is the variant that logs such a failure and goes
// on.
void TevloNewsWatcherApp::_refresh_visual_state() {
    // Copies of the old values, since both members are overwritten below; the log line is written
    // only when state or text differs.
    const core::TrayState previous_state = current_state;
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
    current_state = choice.state;
    current_state_text = std::move(choice.text);
    if (current_state != previous_state || current_state_text != previous_text) {
        core::get_logger().info("Tray-Zustand | status=%s | text=%s", to_string(current_state), current_state_text);
    }
    // Goes before _update_tray, whose colour depends on the blinker's phase.
    blinker_.set_blinking(current_state == core::TrayState::new_entries);
    // HeadlinesBridge::content hands these two strings to the window, so they must be set before
    // _render_headlines.
    _headlines_status_var = current_state_text;
    _headlines_last_check_var = notify::_build_last_check_text(settings.last_check_iso);
    _update_tray();
    _save_archive_entries();
    registry.save(settings);
    _render_headlines();
    _queue_sound_reminder_if_needed(false);
}

void TevloNewsWatcherApp::_refresh_visual_state_logged() {
    try {
        _refresh_visual_state();
    } catch (const std::exception&) {
        core::get_logger().exception("Zustand konnte nicht gespeichert werden | fehler=%s", core::current_error_text());
    }
}

// Saves the settings alone, with no new state, tray or render. Only RegistryError is caught; other
// exceptions reach the caller.
void TevloNewsWatcherApp::_save_settings_logged() {
    try {
        registry.save(settings);
    } catch (const platform::RegistryError& error) {
        core::get_logger().error("Einstellungen konnten nicht gespeichert werden | fehler=%s", error.what());
    }
}

void TevloNewsWatcherApp::_update_tray() {
    icon->show_colour(_current_tray_color());
    icon->set_hover_text(notify::_build_hover_text(current_state_text, _effective_requests_per_day()));
    icon->set_menu(_build_menu());
}

// The active topics go into each count, so switching a topic can change the tray state as well as
// the list.
notify::UnreadCounts TevloNewsWatcherApp::_unread_counts() const {
    const news::EntryLists& lists = settings.entries;
    const auto& topics = settings.active_timeline_topics;
    return {
        .articles = headlines::_article_unread_count(lists, topics),
        .comments = headlines::_comment_unread_count(lists, topics),
        .service_entries = headlines::_service_unread_count(lists, topics),
    };
}

std::string TevloNewsWatcherApp::_current_tray_color() const {
    // With the state unchanged, the colour can still differ between the two blink phases.
    return notify::tray_color(current_state, blinker_.phase_on());
}

}  // namespace tevlo::app
