// The application object's tray menu and the settings commands behind it.

#include "app/tevlo_news_watcher.h"
#include "core/app_logging.h"
#include "headlines/timeline_model.h"

namespace tevlo::app {

// Turns the current settings into the tray menu and a chosen entry back into an action. A choice
// that carries a number goes to its own callback, any other is looked up as a handler, and both
// are queued instead of run on the spot. The commands that switch or set a value change the
// setting, log it and refresh the display, with planning or autostart brought into line where the
// setting touches them.
std::vector<notify::TrayMenuItem> TevloNewsWatcherApp::_build_menu() {
    return notify::build_tray_menu({
        .is_active = settings.is_active,
        .autostart_enabled = settings.autostart_enabled,
        .sound_enabled = _effective_sound_enabled(),
        .requests_per_day = _effective_requests_per_day(),
        .timeline_entry_count = _effective_timeline_entry_count(),
        .monitored_count = _monitored_entry_count(),
        .archived_count = _archived_entry_count(),
    });
}

// Counts the list the timeline builder makes for the active topics. The menu, the diagnostics and
// the notice about the entry count share this number, so they agree with each other.
int TevloNewsWatcherApp::_monitored_entry_count() {
    return static_cast<int>(
        headlines::_all_timeline_entries(settings.entries, settings.active_timeline_topics).size());
}

// The two number choices bypass _menu_callback, so they do not end the sound reminder; the others
// do.
void TevloNewsWatcherApp::_on_menu_choice(notify::MenuChoice choice) {
    switch (choice.command) {
    case notify::MenuCommand::timeline_entry_count:
        _menu_timeline_entry_count_callback(choice.value);
        return;
    case notify::MenuCommand::requests_per_day:
        _menu_requests_callback(choice.value);
        return;
    default:
        _menu_callback(_menu_handler(choice.command));
    }
}

// Any ordinary choice is the user's reaction, so the reminder ends first.
void TevloNewsWatcherApp::_menu_callback(core::UiQueue::Task handler) {
    // Two separate tasks, so the reminder ends before the handler starts as long as the queue runs
    // them in the order they were added.
    _queue_ui([this] { _suppress_sound_reminder_on_user_action(); });
    _queue_ui(std::move(handler));
}

void TevloNewsWatcherApp::_menu_requests_callback(int requests_per_day) {
    _queue_ui([this, requests_per_day] { change_requests_per_day(requests_per_day); });
}

void TevloNewsWatcherApp::_menu_timeline_entry_count_callback(int entry_count) {
    _queue_ui([this, entry_count] { change_timeline_entry_count(entry_count); });
}

// Returns the task for a command without running it. The tasks capture this, so the object has to
// outlive whatever is still queued.
core::UiQueue::Task TevloNewsWatcherApp::_menu_handler(notify::MenuCommand command) {
    switch (command) {
    case notify::MenuCommand::show_headlines: return [this] { show_headlines_window(); };
    case notify::MenuCommand::check_now: return [this] { request_check_now(); };
    case notify::MenuCommand::export_archive: return [this] { export_archive(); };
    case notify::MenuCommand::clear_archive: return [this] { clear_archive(); };
    case notify::MenuCommand::open_website: return [this] { _open_url(core::site().APP_WEBSITE); };
    case notify::MenuCommand::open_log: return [this] { open_log_file(); };
    case notify::MenuCommand::report_issue: return [this] { report_issue(); };
    case notify::MenuCommand::update_center: return [this] { show_update_center_window(); };
    case notify::MenuCommand::diagnostics: return [this] { show_diagnostics_window(); };
    case notify::MenuCommand::security: return [this] { show_security_window(); };
    case notify::MenuCommand::setup_wizard: return [this] { show_setup_wizard(); };
    case notify::MenuCommand::help: return [this] { show_help_dialog(); };
    case notify::MenuCommand::faq: return [this] { show_faq_dialog(); };
    case notify::MenuCommand::release_notes: return [this] { show_release_notes_dialog(); };
    case notify::MenuCommand::info: return [this] { show_info_dialog(); };
    case notify::MenuCommand::toggle_active: return [this] { toggle_active(); };
    case notify::MenuCommand::toggle_autostart: return [this] { toggle_autostart(); };
    case notify::MenuCommand::toggle_sound: return [this] { toggle_sound(); };
    case notify::MenuCommand::quit: return [this] { quit_app(); };
    // Naming these cases instead of writing a default lets a compiler that checks enum switches
    // point out a new command without a handler. The two number commands are dealt with in
    // _on_menu_choice before this lookup.
    case notify::MenuCommand::none:
    case notify::MenuCommand::timeline_entry_count:
    case notify::MenuCommand::requests_per_day:
        break;
    }
    // A task that does nothing, so the caller can queue and run the answer without testing it.
    return [] {};
}

void TevloNewsWatcherApp::toggle_active() {
    settings.is_active = !settings.is_active;
    if (settings.is_active) {
        // A stale failure must not outlive switching on; the next check decides.
        _last_health_state = core::FetchStatus::active;
        // Asks for the first-check plan instead of the next time from the request profile, so
        // switching on does not wait for a regular slot.
        _schedule_next_check(true);
    } else {
        _cancel_scheduled_check();
    }
    core::get_logger().info("Einstellung geändert | IsActive=%s", settings.is_active);
    _refresh_visual_state();
}

void TevloNewsWatcherApp::toggle_autostart() {
    settings.autostart_enabled = !settings.autostart_enabled;
    apply_autostart(settings.autostart_enabled);
    core::get_logger().info("Einstellung geändert | AutostartEnabled=%s", settings.autostart_enabled);
    _refresh_visual_state();
}

void TevloNewsWatcherApp::toggle_sound() {
    // The sample plays whichever way the switch goes, as the help text promises.
    _announce_text_async(std::string(core::SOUND_ALL_ENTRIES_ANNOUNCEMENT_TEXT));
    settings.sound_enabled = !settings.sound_enabled;
    core::get_logger().info("Einstellung geändert | SoundEnabled=%s", settings.sound_enabled);
    _refresh_visual_state();
}

void TevloNewsWatcherApp::change_requests_per_day(int requests_per_day) {
    // Read before the change, because the log line shows the old and the new number. The new one
    // is read back after sanitizing and can differ from the number chosen in the menu.
    const int before = _effective_requests_per_day();
    settings.requests_per_day = settings::sanitize_requests_per_day(requests_per_day);
    core::get_logger().info("Einstellung geändert | RequestsPerDay=%s -> %s", before, _effective_requests_per_day());
    // Replaces the plan made for the old number. Planning may adjust the stored number once more,
    // so the display is refreshed only afterwards.
    _schedule_next_check(false);
    _refresh_visual_state();
}

void TevloNewsWatcherApp::change_timeline_entry_count(int entry_count) {
    const int before = _effective_timeline_entry_count();
    settings.timeline_entry_count = settings::sanitize_timeline_entry_count(entry_count);
    // Set before the refresh, so the request is already there when the display is brought up to
    // date.
    _headlines_scroll_top_next = true;
    core::get_logger().info("Einstellung geändert | TimelineEntryCount=%s -> %s", before, _effective_timeline_entry_count());
    _refresh_visual_state();
    const int monitored = _monitored_entry_count();
    // With 30 entries monitored, a choice of 50 shows the notice and a choice of 20 does not. With
    // none monitored it stays quiet too. The flag is set before the message box opens and limits
    // the notice to one for as long as the flag stands.
    if (monitored > 0 && _effective_timeline_entry_count() > monitored && !_timeline_overflow_notice_shown) {
        _timeline_overflow_notice_shown = true;
        prompts_->show_info("Aktuell sind " + std::to_string(monitored) +
                          " Einträge gespeichert. Eine höhere Anzeigezahl zeigt erst dann mehr, wenn auch mehr "
                          "Einträge gespeichert sind.");
    }
}

void TevloNewsWatcherApp::open_log_file() {
    core::get_logger().info("Protokollfenster geöffnet");
    show_log_window();
}

}  // namespace tevlo::app
