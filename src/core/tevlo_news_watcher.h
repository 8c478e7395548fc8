#pragma once

#include "checks/check_planning.h"
#include "checks/result_merge.h"
#include "core/app_settings.h"
#include "core/registry_store.h"
#include "core/ui_queue.h"
#include "core/ui_timers.h"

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

    // The real hive, Qt timers, the system clock and a seeded generator.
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

    void _apply_window_icon(QWidget* window);
    // Hands http and https addresses to the default browser; anything else is
    // refused and logged.
    void _open_url(const std::string& url);
    void _copy_to_clipboard(const std::string& text);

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
    std::mutex _speech_lock;
    std::optional<TimerHandle> _ui_queue_job;
    std::filesystem::path _report_dir;
    std::filesystem::path _schedule_dir;
    std::filesystem::path _entry_times_path;

private:
    // Steps whose subsystems are not part of this build yet.
    void apply_autostart(bool enabled);
    void _start_update_check();
    void _maybe_queue_update_check(const std::string& reason);
    void _announce_new_items_async(const checks::NewEntryCounts& counts);
    void _queue_sound_reminder_if_needed(bool reset);
    void _show_setup_wizard_if_needed();
    void show_headlines_window();

    void _refresh_visual_state();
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
    // Shared with the session-end watcher, which may outlive this object.
    std::shared_ptr<UiQueue> _ui_queue;
    bool quitting_ = false;
};

}  // namespace tevlo::app
