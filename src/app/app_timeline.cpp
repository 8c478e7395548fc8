// The application object's reading view: the headlines window, its content
// and what its clicks do, and the commands on the whole timeline.

#include "app/headlines_bridge.h"
#include "app/tevlo_news_watcher.h"
#include "core/app_logging.h"
#include "headlines/timeline_model.h"
#include "ui/headlines_window.h"
#include "ui/setup_wizard_window.h"

namespace tevlo::app {

void TevloNewsWatcherApp::show_headlines_window() {
    _suppress_sound_reminder_on_user_action();
    // Bridge and window are made together on the first call and then kept. The bridge comes first
    // because the window is handed a reference to it. Later calls only render and raise.
    if (!_headlines_window) {
        headlines_bridge_ = std::make_unique<HeadlinesBridge>(*this);
        _headlines_window = std::make_unique<ui::HeadlinesWindow>(*headlines_bridge_, _window_icon_photo, &root);
        _apply_window_icon(_headlines_window.get());
    }
    _render_headlines();
    _headlines_window->show_and_raise();
}

// Any failure while opening ends in the log here, so the start carries on without the window.
void TevloNewsWatcherApp::_show_headlines_window_after_start() {
    core::get_logger().info("Alles-Neue-Fenster beim Start angefordert");
    try {
        show_headlines_window();
    } catch (...) {
        core::get_logger().exception("Alles-Neue-Fenster konnte beim Start nicht geoeffnet werden | fehler=%s",
                                     core::current_error_text());
    }
    // The set-up asks first: a wizard still open stays in front of the list.
    setup_wizard_.raise_if_open();
}

void TevloNewsWatcherApp::_render_headlines() {
    if (_headlines_window) {
        _headlines_window->render();
    }
}

// Dereferences headlines_bridge_, so the window must have been shown before; clicks arrive through
// that bridge's open_entry. Only a true result leads to the refresh, which also saves.
void TevloNewsWatcherApp::_open_timeline_entry(const headlines::EntrySource& source) {
    if (headlines::_open_timeline_entry(source, *headlines_bridge_)) {
        _refresh_visual_state();
    }
}

void TevloNewsWatcherApp::_toggle_timeline_topic(core::Topic topic) {
    if (headlines::_toggle_timeline_topic(settings.active_timeline_topics, to_string(topic))) {
        // Set before the refresh, because the refresh renders the list and the flag must already
        // stand by then. The bridge's take_scroll_to_top clears it on reading.
        _headlines_scroll_top_next = true;
        _refresh_visual_state();
    }
}

void TevloNewsWatcherApp::activate_all_timeline_topics() {
    if (headlines::activate_all_timeline_topics(settings.active_timeline_topics)) {
        _headlines_scroll_top_next = true;
        _refresh_visual_state();
    }
}

void TevloNewsWatcherApp::mark_all_articles_read() { _set_all_items_read_state(true); }

void TevloNewsWatcherApp::mark_all_articles_unread() { _set_all_items_read_state(false); }

void TevloNewsWatcherApp::_set_all_items_read_state(bool read) {
    const headlines::MarkAllResult result =
        headlines::_set_all_items_read_state(settings.entries, read, _effective_sound_enabled());
    // With no record changed, nothing is saved, redrawn or announced.
    if (!result.changed) {
        return;
    }
    _refresh_visual_state();
    if (result.reactivate_reminders) {
        core::get_logger().info("Neue Meldungen erneut aktiviert | grund=alles_auf_neu");
        _announce_unread_items_async();
        // The refresh above has already made this call with false; when reminders are to come back
        // it is made again with true.
        _queue_sound_reminder_if_needed(true);
    }
}

}  // namespace tevlo::app
