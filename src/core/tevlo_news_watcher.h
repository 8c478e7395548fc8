#pragma once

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

    // The real hive, Qt timers and the system clock.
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
    std::optional<LocalDateTime> _last_request_at;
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
    void _merge_archive_into_settings();
    void _sync_entry_times_file();
    void _ensure_schedule_selection();
    void _start_update_check();
    void _schedule_next_check(bool immediate);
    void _show_setup_wizard_if_needed();
    void show_headlines_window();

    void _refresh_visual_state();
    void _schedule_ui(int delay_ms, UiQueue::Task task);

    std::unique_ptr<TimerService> timers_;
    std::unique_ptr<Clock> clock_;
    // Shared with the session-end watcher, which may outlive this object.
    std::shared_ptr<UiQueue> _ui_queue;
    bool quitting_ = false;
};

}  // namespace tevlo::app
