#pragma once

#include "checks/check_scheduler.h"
#include "checks/result_merge.h"
#include "news/news_service.h"
#include "core/states.h"
#include "core/ui_queue.h"
#include "core/ui_timers.h"
#include "core/user_prompts.h"
#include "notify/announcer.h"
#include "notify/blinker.h"
#include "notify/reminder_series.h"
#include "notify/tray_menu.h"
#include "notify/tray_state.h"
#include "platform/autostart.h"
#include "platform/shell.h"
#include "report/registry_snapshot.h"
#include "platform/speech_engine.h"
#include "settings/app_settings.h"
#include "settings/registry_store.h"
#include "headlines/timeline_model.h"
#include "ui/tray_icon.h"
#include "updates/update_check.h"

#include <QIcon>
#include <QSize>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class QPushButton;

namespace tevlo::ui {
class HeadlinesWindow;
class SetupWizardWindow;
class TextWindow;
class UpdateCenterWindow;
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
// the check scheduler, the blinker, the reminder series and the announcer.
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
    void request_check_now();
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
    void export_archive();
    void clear_archive();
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

    // Settings commands of the tray menu.
    void toggle_active();
    void toggle_autostart();
    void toggle_sound();
    void change_requests_per_day(int requests_per_day);
    void change_timeline_entry_count(int entry_count);
    void open_log_file();

    // The reading view "Alles Neue": built on the first request, then only
    // shown and hidden. Opening it counts as the user's reaction to a reminder.
    void show_headlines_window();
    void _show_headlines_window_after_start();
    void _render_headlines();
    // A card's click: opens the entry and marks it read.
    void _open_timeline_entry(const headlines::EntrySource& source);
    // A tile's switch: each asks the list to start at the top again.
    void _toggle_timeline_topic(core::Topic topic);
    void activate_all_timeline_topics();

    // Spoken announcements: each on a thread of its own, one at a time.
    void _announce_text_async(const std::string& text);
    void _announce_new_items_async(int article_count, int comment_count, int service_count = 0);
    void _announce_unread_items_async();

    // The headlines window's commands on the whole timeline.
    void mark_all_articles_read();
    void mark_all_articles_unread();
    void _set_all_items_read_state(bool read);

    // The sound reminder.
    void _queue_sound_reminder_if_needed(bool reset = false);
    void _suppress_sound_reminder_on_user_action();
    void _cancel_sound_reminder();

    // The update check: at every start, after a successful news check when
    // it is due or a failed first check is to be repeated, and on request.
    void _queue_startup_update_check();
    void _maybe_queue_update_check(const std::string& reason);
    void run_update_check_now();
    bool _is_update_check_due() const;
    void _apply_update_check_result(const updates::UpdateOutcome& outcome);
    void _show_update_notice(const std::string& remote_version);
    // The update centre: built on the first request, then only shown and hidden.
    void show_update_center_window();
    void _refresh_update_center_status(const std::string& extra = {});
    std::string _update_center_status_text(const std::string& extra = {}) const;

    // "Fehler melden": the report ZIP and a mail draft, then the first mail
    // route that opens a mail program: the draft, Thunderbird, the mail
    // program's compose call, a mailto link; the user is told when none does.
    void report_issue();
    std::string _registry_snapshot_text();
    std::filesystem::path _create_error_report_zip();
    std::filesystem::path _create_support_mail_draft(const std::filesystem::path& attachment_path);
    bool _open_email_draft(const std::filesystem::path& draft_path);
    std::optional<std::filesystem::path> _find_thunderbird_executable();
    bool _open_support_mail_with_thunderbird(const std::filesystem::path& attachment_path);
    bool _send_support_mail_with_attachment(const std::filesystem::path& attachment_path);
    bool _open_mailto(const std::string& address, const std::string& subject = {}, const std::string& body = {});
    bool _open_support_mail_fallback(const std::filesystem::path& attachment_path);

    void _apply_window_icon(QWidget* window);
    // Hands http and https addresses to the default browser; anything else is
    // refused and logged.
    void _open_url(const std::string& url);

    const settings::AppSettings& current_settings() const { return settings; }
    core::TrayState tray_state() const { return current_state; }
    const std::string& tray_state_text() const { return current_state_text; }
    // The support windows, each built on its first opening and then only
    // hidden and shown; every opening and "Aktualisieren" rebuilds the text.
    // Checksums are computed on a thread of their own, so the window answers
    // while large files are read.
    void show_diagnostics_window();
    void _refresh_diagnostics_window();
    std::string _diagnostics_status_text();
    void show_security_window();
    void _refresh_security_window();
    void show_log_window();
    void _refresh_log_window();
    std::filesystem::path _current_program_path() const;
    // Puts the text on the clipboard; a clipboard that cannot be had is logged.
    void _copy_to_clipboard(const std::string& text);

    // Where the start entries are, for the diagnostics and the error report.
    const platform::Autostart& autostart_places() const { return *autostart_; }

private:
    friend class AppProbe;
    friend class HeadlinesBridge;

    // "Ersteinrichtung": opened by itself after a first start, or from the
    // menu. Only saving or closing the automatic opening marks it done.
    void _show_setup_wizard_if_needed();
    void show_setup_wizard(bool automatic = false);
    ui::SetupWizardValues _setup_wizard_values() const;
    void _save_setup_wizard(const ui::SetupWizardValues& values);
    void _close_setup_wizard();
    void _forget_setup_wizard();

    // The information windows: each built on its first opening, then only
    // shown again with the text it was built with.
    void show_help_dialog();
    void show_faq_dialog();
    void show_release_notes_dialog();
    void show_info_dialog();
    // The text is built only when the window is.
    void _show_text_window(const std::string& key, const std::string& title,
                           const std::function<std::string()>& build_text, QSize size);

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

    // The handler of an ordinary menu item.
    core::UiQueue::Task _menu_handler(notify::MenuCommand command);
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
    // The lists of the settings as one value, and back.
    news::EntryLists _entry_lists() const;
    void _set_entry_lists(news::EntryLists lists);
    // Lends the settings' own lists: records found in them can be changed, and
    // nothing moves the records the window's cards point at.
    void _with_entry_lists(const std::function<void(news::EntryLists&)>& work);

    // The emblem template every icon is drawn from.
    std::filesystem::path _icon_source;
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
    std::unique_ptr<HeadlinesBridge> _headlines_bridge;
    std::unique_ptr<ui::HeadlinesWindow> _headlines_window;
    std::unique_ptr<ui::UpdateCenterWindow> _update_center_window;
    std::unique_ptr<ui::TextWindow> _diagnostics_window;
    std::unique_ptr<ui::TextWindow> _security_window;
    std::unique_ptr<ui::TextWindow> _log_window;
    // Off while the checksums are computed: the placeholder is no report to copy.
    QPushButton* _security_copy_button = nullptr;
    // Only the newest computation's text reaches the window.
    unsigned _security_generation = 0;
    std::jthread _security_worker;
    std::unique_ptr<ui::SetupWizardWindow> _setup_wizard_window;
    bool _setup_wizard_automatic = false;
    // The information windows by their key.
    std::map<std::string, std::unique_ptr<ui::TextWindow>> _dialog_windows;
    // Joins its thread when it goes, before the queue it hands outcomes to.
    updates::UpdateChecker updates_;
    bool quitting_ = false;
    bool ui_queue_held_ = false;
};

}  // namespace tevlo::app
