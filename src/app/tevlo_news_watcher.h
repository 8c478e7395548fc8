#pragma once

#include "checks/check_planning.h"
#include "checks/result_merge.h"
#include "settings/app_settings.h"
#include "settings/registry_store.h"
#include "notify/tray_menu.h"
#include "core/ui_queue.h"
#include "core/ui_timers.h"
#include "ui/tray_icon.h"
#include "notify/tray_state.h"
#include "platform/speech_engine.h"

#include <QIcon>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tevlo::app {

// What the application reaches outside itself; tests replace these.
struct AppServices {
    std::unique_ptr<platform::RegistryHive> hive;
    std::unique_ptr<TimerService> timers;
    std::unique_ptr<Clock> clock;
    // Shifts planned checks; any uniform source will do.
    checks::RandomSource random;
    // Shows an information message box titled with the program's name.
    std::function<void(const std::string& text)> show_information;
    // Speaks the announcements; shared with the speech threads.
    std::shared_ptr<platform::SpeechEngine> speech;

    // The real hive, Qt timers, the system clock, a seeded generator, Qt's
    // message box and the system's speech.
    static AppServices system();
};

// The running program: it owns the settings, the entry lists, every window and
// every timer. Only the interface thread touches its state; other threads hand
// work over through _queue_ui.
class TevloNewsWatcherApp {
public:
    explicit TevloNewsWatcherApp(AppServices services = AppServices::system());
    ~TevloNewsWatcherApp();
    TevloNewsWatcherApp(const TevloNewsWatcherApp&) = delete;
    TevloNewsWatcherApp& operator=(const TevloNewsWatcherApp&) = delete;

    // Runs until quit_app ends the main loop.
    void start(bool show_headlines);
    void quit_app();

    // Callable from any thread.
    void _queue_ui(UiQueue::Task task);
    void _drain_ui_queue();

    int _effective_requests_per_day() const;
    int _effective_timeline_entry_count() const;
    bool _effective_sound_enabled() const;

    // Check cycle: planning and running checks.
    void _schedule_next_check(bool immediate);
    void _cancel_scheduled_check();
    void trigger_check();
    void request_check_now();
    void _ensure_schedule_selection();
    std::shared_ptr<const checks::ScheduleProfile> _load_active_schedule_profile();
    void _start_check(bool manual);
    void _apply_fetch_result(news::NewsFetchResult result, bool manual);
    void _handle_news_error(const news::NewsServiceError& error);
    void _queue_install_stat_ping();

    // Entry persistence: the archive file and the entry-times file.
    void _restore_archive_entries_from_file();
    void _save_archive_entries();
    void _enforce_archive_limit_in_settings();
    int _archived_entry_count() const;
    void export_archive();
    void clear_archive();
    void _sync_entry_times_at_start();
    void _maybe_write_local_entry_times();

    // Tray icon, state and menu.
    void _refresh_visual_state();
    void _update_tray();
    std::string _current_tray_color() const;
    void _schedule_tray_blink_if_needed();
    void _cancel_tray_blink();
    void _tray_blink_tick();
    std::vector<TrayMenuItem> _build_menu();
    // What a chosen menu item does; called by the tray icon.
    void _on_menu_choice(MenuChoice choice);
    void _menu_callback(UiQueue::Task handler);
    void _menu_requests_callback(int requests_per_day);
    void _menu_timeline_entry_count_callback(int entry_count);

    // Settings commands of the tray menu.
    void toggle_active();
    void toggle_autostart();
    void toggle_sound();
    void change_requests_per_day(int requests_per_day);
    void change_timeline_entry_count(int entry_count);
    void open_log_file();

    // Opening the window counts as the user's reaction to a reminder.
    void show_headlines_window();

    // Spoken announcements: each on a thread of its own, one at a time.
    void _announce_text_async(const std::string& text);
    void _announce_new_items_async(int article_count, int comment_count, int service_count = 0);
    void _announce_unread_items_async();

    // The headlines window's commands on the whole timeline.
    void mark_all_articles_read();
    void mark_all_articles_unread();
    void _set_all_items_read_state(bool read);

    // The sound reminder: repeats the announcement with growing pauses.
    void _queue_sound_reminder_if_needed(bool reset = false);
    void _sound_reminder_tick();
    void _suppress_sound_reminder_on_user_action();
    void _cancel_sound_reminder();

    void _apply_window_icon(QWidget* window);
    // Hands http and https addresses to the default browser; anything else is
    // refused and logged.
    void _open_url(const std::string& url);
    void _copy_to_clipboard(const std::string& text);

    // The emblem template every icon is drawn from.
    std::filesystem::path _icon_source;
    QWidget root;
    QIcon _window_icon_photo;
    RegistryStore registry;
    AppSettings settings;
    std::filesystem::path _archive_path;
    std::string current_state;
    std::string current_state_text;
    std::string _last_health_state;
    std::string _last_warning_text;
    std::optional<TimerHandle> _check_job;
    bool _is_check_running = false;
    std::optional<std::chrono::local_seconds> _last_request_at;
    bool _update_check_running = false;
    bool _pending_update_check_on_next_success = false;
    std::optional<TimerHandle> _sound_reminder_job;
    double _sound_reminder_delay_seconds = SOUND_REMINDER_INITIAL_SECONDS;
    std::optional<LocalDateTime> _sound_reminder_started_at;
    bool _sound_reminder_suppressed = false;
    std::optional<TimerHandle> _blink_job;
    bool _blink_phase_on = true;
    std::string _headlines_status_var;
    std::string _headlines_last_check_var;
    bool _headlines_scroll_top_next = false;
    bool _timeline_overflow_notice_shown = false;
    // Held by a speech thread for a whole announcement; shared so that a
    // thread still waiting at exit never outlives it.
    std::shared_ptr<std::mutex> _speech_lock = std::make_shared<std::mutex>();
    std::optional<TimerHandle> _ui_queue_job;
    std::filesystem::path _report_dir;
    std::filesystem::path _schedule_dir;
    std::filesystem::path _entry_times_path;
    std::unique_ptr<notify::TrayIcon> icon;

private:
    // Steps whose subsystems are not part of this build yet.
    void apply_autostart(bool enabled);
    void _start_update_check();
    void _maybe_queue_update_check(const std::string& reason);
    void _show_setup_wizard_if_needed();
    void _render_headlines();
    void show_log_window();
    void report_issue();
    void show_update_center_window();
    void show_diagnostics_window();
    void show_security_window();
    void show_setup_wizard();
    void show_help_dialog();
    void show_faq_dialog();
    void show_release_notes_dialog();
    void show_info_dialog();

    // The handler of an ordinary menu item.
    UiQueue::Task _menu_handler(MenuCommand command);
    // Entries of the whole timeline, archived ones included.
    int _monitored_entry_count();
    // Unread entries of the timeline topics that are switched on.
    notify::UnreadCounts _unread_counts() const;
    bool _something_unread() const;
    void _schedule_ui(int delay_ms, UiQueue::Task task);
    // Cancels the timer, if one is pending, and forgets it.
    void _cancel_timer(std::optional<TimerHandle>& job);
    std::chrono::local_seconds _now_seconds() const;
    // The lists of the settings as one value, and back.
    news::EntryLists _entry_lists() const;
    void _set_entry_lists(news::EntryLists lists);

    std::unique_ptr<TimerService> timers_;
    std::unique_ptr<Clock> clock_;
    checks::RandomSource random_;
    std::function<void(const std::string&)> show_information_;
    std::shared_ptr<platform::SpeechEngine> speech_;
    // Shared with the session-end watcher, which may outlive this object.
    std::shared_ptr<UiQueue> _ui_queue;
    bool quitting_ = false;
};

}  // namespace tevlo::app
