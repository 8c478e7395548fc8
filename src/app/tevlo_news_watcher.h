#pragma once

#include "app/info_dialogs_controller.h"
#include "app/setup_wizard_controller.h"
#include "app/support_windows_controller.h"
#include "app/update_center_controller.h"
#include "app/window_kit.h"
#include "checks/check_scheduler.h"
#include "checks/result_merge.h"
#include "core/states.h"
#include "core/ui_queue.h"
#include "core/ui_timers.h"
#include "core/user_prompts.h"
#include "headlines/timeline_model.h"
#include "news/news_service.h"
#include "notify/announcer.h"
#include "notify/blinker.h"
#include "notify/reminder_series.h"
#include "notify/tray_menu.h"
#include "notify/tray_state.h"
#include "platform/autostart.h"
#include "platform/shell.h"
#include "platform/speech_engine.h"
#include "report/registry_snapshot.h"
#include "settings/app_settings.h"
#include "settings/registry_store.h"
#include "ui/tray_icon.h"
#include "updates/update_check.h"

#include <QIcon>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tevlo::ui {
class HeadlinesWindow;
struct SetupWizardValues;
}

namespace tevlo::app {

class HeadlinesBridge;

// What the application reaches outside itself; tests replace these.
struct AppServices {
    std::unique_ptr<platform::RegistryHive> hive;
    std::unique_ptr<core::TimerService> timers;
    std::unique_ptr<core::Clock> clock;
    // Shifts planned checks; any uniform source will do.
    checks::RandomSource random;
    // Message boxes, the save-file dialog and the clipboard.
    std::unique_ptr<core::UserPrompts> prompts;
    // Speaks the announcements; shared with the speech threads.
    std::shared_ptr<platform::SpeechEngine> speech;
    // Opens web addresses and files, starts programs, composes mails.
    std::unique_ptr<platform::Shell> shell;
    // Where the system keeps the user's start entry and what it runs.
    std::unique_ptr<platform::Autostart> autostart;
    // One check of the site; runs on the worker thread.
    std::function<news::NewsFetchResult(const news::FetchRequest&)> fetch;
    // One download of the maker's versions text; runs on an update thread and
    // ends at once when its stop is requested.
    updates::UpdateChecker::Worker check_for_updates;

    // The real hive, Qt timers, the system clock, a seeded generator, Qt's
    // dialogs, the system's speech and shell, and the real downloads.
    static AppServices system();
};

// The running program. It owns the settings, the entry lists and the tray,
// and hands the work of each subsystem to a helper that keeps its own state:
// the check scheduler, the blinker, the reminder series and the announcer;
// each family of windows to its controller. Its public face is what the
// program's start and the user's commands call; the rest is its own.
// Only the interface thread calls it; other threads hand work over through
// _queue_ui.
class TevloNewsWatcherApp {
public:
    explicit TevloNewsWatcherApp(AppServices services = AppServices::system());
    ~TevloNewsWatcherApp();
    TevloNewsWatcherApp(const TevloNewsWatcherApp&) = delete;
    TevloNewsWatcherApp& operator=(const TevloNewsWatcherApp&) = delete;

    // Runs until quit_app ends the main loop.
    void start(bool show_headlines);
    void quit_app();

    // The user's commands, as the tray menu and the windows give them.
    void request_check_now();
    void toggle_active();
    void toggle_autostart();
    void toggle_sound();
    void change_requests_per_day(int requests_per_day);
    void change_timeline_entry_count(int entry_count);
    void open_log_file();
    void export_archive();
    void clear_archive();
    void report_issue();

    // The reading view "Alles Neue": built on the first request, then only
    // shown and hidden. Opening it counts as the user's reaction to a reminder.
    void show_headlines_window();
    void activate_all_timeline_topics();
    void mark_all_articles_read();
    void mark_all_articles_unread();

    // The other windows, each owned by the controller of its family.
    void show_update_center_window();
    void show_diagnostics_window();
    void show_security_window();
    void show_log_window();
    void show_setup_wizard(bool automatic = false);
    void show_help_dialog();
    void show_faq_dialog();
    void show_release_notes_dialog();
    void show_info_dialog();

    // What the tray and the reading view show.
    const settings::AppSettings& current_settings() const { return settings; }
    core::TrayState tray_state() const { return current_state; }
    const std::string& tray_state_text() const { return current_state_text; }
    // Where the start entries are, for the diagnostics and the error report.
    const platform::Autostart& autostart_places() const { return *autostart_; }

private:
    friend class AppProbe;
    friend class HeadlinesBridge;

    // Callable from any thread; the interface thread is woken for it.
    void _queue_ui(core::UiQueue::Task task);
    void _drain_ui_queue();

    int _effective_requests_per_day() const;
    int _effective_timeline_entry_count() const;
    bool _effective_sound_enabled() const;

    // Check cycle.
    void _schedule_next_check(bool immediate);
    void _cancel_scheduled_check();
    void trigger_check();
    void _ensure_schedule_selection();
    void _start_check(bool manual);
    void _apply_fetch_result(news::NewsFetchResult result, bool manual);
    void _handle_news_error(const news::NewsServiceError& error);
    void _queue_install_stat_ping();

    // Entry persistence: the archive file and the entry-times file.
    void _restore_archive_entries_from_file();
    void _save_archive_entries();
    void _enforce_archive_limit_in_settings();
    int _archived_entry_count() const;
    void _sync_entry_times_at_start();
    void _maybe_write_local_entry_times();

    // Autostart: written at every start and on every change of the switch.
    void apply_autostart(bool enabled);
    // The diagnostics' repair: writes every start entry again from the current
    // switch and saves; the outcome is shown in a message box.
    void _repair_autostart_from_diagnostics();

    // Tray icon, state and menu.
    void _refresh_visual_state();
    void _update_tray();
    std::string _current_tray_color() const;
    std::vector<notify::TrayMenuItem> _build_menu();
    // What a chosen menu item does; called by the tray icon.
    void _on_menu_choice(notify::MenuChoice choice);
    void _menu_callback(core::UiQueue::Task handler);
    void _menu_requests_callback(int requests_per_day);
    void _menu_timeline_entry_count_callback(int entry_count);
    // The handler of an ordinary menu item.
    core::UiQueue::Task _menu_handler(notify::MenuCommand command);

    void _show_headlines_window_after_start();
    void _render_headlines();
    // A card's click: opens the entry and marks it read.
    void _open_timeline_entry(const headlines::EntrySource& source);
    // A tile's switch: each asks the list to start at the top again.
    void _toggle_timeline_topic(core::Topic topic);
    void _set_all_items_read_state(bool read);

    // Spoken announcements: each on a thread of its own, one at a time.
    void _announce_text_async(const std::string& text);
    void _announce_new_items_async(int article_count, int comment_count, int service_count = 0);
    void _announce_unread_items_async();

    // The sound reminder.
    void _queue_sound_reminder_if_needed(bool reset = false);
    void _suppress_sound_reminder_on_user_action();
    void _cancel_sound_reminder();

    // The update check, run by the update centre's controller.
    void _queue_startup_update_check();
    void _maybe_queue_update_check(const std::string& reason);

    // "Fehler melden": the report ZIP and a mail draft, then the first mail
    // route that opens a mail program; the user is told when none does.
    std::string _registry_snapshot_text();
    std::filesystem::path _create_error_report_zip();
    std::filesystem::path _create_support_mail_draft(const std::filesystem::path& attachment_path);

    // The support windows' facts and their refresh after a repair.
    std::string _diagnostics_status_text();
    void _refresh_diagnostics_window();

    // The set-up wizard: opened by itself after a first start, or from the
    // menu. Only saving or closing the automatic opening marks it done.
    void _show_setup_wizard_if_needed();
    ui::SetupWizardValues _setup_wizard_values() const;
    // False when the start entry could not be written; the window stays open.
    bool _save_setup_wizard(const ui::SetupWizardValues& values);
    void _close_automatic_setup_wizard();

    void _apply_window_icon(QWidget* window);
    // Hands http and https addresses to the default browser; anything else is
    // refused and logged.
    void _open_url(const std::string& url);
    // What the windows of every family are opened with.
    WindowKit _window_kit();

    // While one lives, _drain_ui_queue leaves the queue alone; its end runs
    // what waited.
    class QueueHold {
    public:
        explicit QueueHold(TevloNewsWatcherApp& app);
        ~QueueHold();
        QueueHold(const QueueHold&) = delete;
        QueueHold& operator=(const QueueHold&) = delete;

    private:
        TevloNewsWatcherApp& app_;
    };

    // Entries of the whole timeline, archived ones included.
    int _monitored_entry_count();
    // Unread entries of the timeline topics that are switched on.
    notify::UnreadCounts _unread_counts() const;
    bool _something_unread() const;
    // A refresh whose saving fails is logged, so the caller's next step runs.
    void _refresh_visual_state_logged();
    // Likewise for a save on its own.
    void _save_settings_logged();
    // What the autostart places hold now, for the texts support reads.
    report::AutostartFacts _autostart_facts() const;
    void _schedule_ui(int delay_ms, core::UiQueue::Task task);
    std::chrono::local_seconds _now_seconds() const;

    // The emblem template every icon is drawn from.
    std::filesystem::path icon_source_;
    QWidget root;
    QIcon _window_icon_photo;
    settings::RegistryStore registry;
    settings::AppSettings settings;
    std::unique_ptr<core::TimerService> timers_;
    std::unique_ptr<core::Clock> clock_;
    std::unique_ptr<core::UserPrompts> prompts_;
    std::unique_ptr<platform::Shell> shell_;
    std::unique_ptr<platform::Autostart> autostart_;
    std::function<news::NewsFetchResult(const news::FetchRequest&)> fetch_;
    std::filesystem::path _archive_path;
    std::filesystem::path _entry_times_path;
    core::TrayState current_state = core::TrayState::active;
    std::string current_state_text;
    core::FetchStatus _last_health_state = core::FetchStatus::active;
    std::string _last_warning_text;
    std::string _headlines_status_var;
    std::string _headlines_last_check_var;
    bool _headlines_scroll_top_next = false;
    bool _timeline_overflow_notice_shown = false;
    // Shared with the session-end watcher and the workers, which may outlive this object.
    std::shared_ptr<core::UiQueue> _ui_queue;
    notify::Announcer announcer_;
    checks::CheckScheduler scheduler_;
    notify::ReminderSeries reminder_;
    notify::Blinker blinker_;
    std::unique_ptr<ui::TrayIcon> icon;
    std::unique_ptr<HeadlinesBridge> headlines_bridge_;
    std::unique_ptr<ui::HeadlinesWindow> _headlines_window;
    SupportWindowsController support_windows_;
    InfoDialogsController info_dialogs_;
    SetupWizardController setup_wizard_;
    UpdateCenterController update_center_;
    bool quitting_ = false;
    bool ui_queue_held_ = false;
};

}  // namespace tevlo::app
