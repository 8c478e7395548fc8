#pragma once

// The one way tests reach inside the application object: its settings record,
// its helpers and the few values the windows will show.

#include "app/tevlo_news_watcher.h"
#include "ui/headlines_window.h"
#include "ui/setup_wizard_window.h"
#include "ui/text_window.h"
#include "ui/update_center_window.h"

#include <filesystem>
#include <string>
#include <utility>

namespace tevlo::app {

class AppProbe {
public:
    explicit AppProbe(TevloNewsWatcherApp& app) : app_(app) {}

    settings::AppSettings& settings() { return app_.settings; }
    // The outcome of the last check, as a check would leave it.
    void set_fetch_outcome(core::FetchStatus status, std::string warning_text) {
        app_._last_health_state = status;
        app_._last_warning_text = std::move(warning_text);
    }
    core::FetchStatus fetch_status() const { return app_._last_health_state; }
    const std::string& warning_text() const { return app_._last_warning_text; }
    checks::CheckScheduler& scheduler() { return app_.scheduler_; }
    notify::ReminderSeries& reminder() { return app_.reminder_; }
    notify::Blinker& blinker() { return app_.blinker_; }
    notify::Announcer& announcer() { return app_.announcer_; }
    ui::TrayIcon& tray() { return *app_.icon; }
    const std::filesystem::path& icon_source() const { return app_.icon_source_; }
    const std::string& headlines_status() const { return app_._headlines_status_var; }
    bool scroll_to_top_requested() const { return app_._headlines_scroll_top_next; }
    // Absent until the window is first asked for.
    ui::HeadlinesWindow* headlines_window() { return app_._headlines_window.get(); }
    UpdateCenterController& update_center() { return app_.update_center_; }
    ui::UpdateCenterWindow* update_center_window() { return app_.update_center_.window(); }
    // Absent while the wizard is not open.
    ui::SetupWizardWindow* setup_wizard_window() { return app_.setup_wizard_.window(); }
    // What the start plans 700 ms after a first start.
    void show_setup_wizard_if_needed() { app_._show_setup_wizard_if_needed(); }
    // The information window under `key`; absent until first opened.
    ui::TextWindow* dialog_window(const std::string& key) { return app_.info_dialogs_.window(key); }
    updates::UpdateChecker& updates() { return app_.update_center_.checker(); }
    ui::TextWindow* diagnostics_window() { return app_.support_windows_.diagnostics_window(); }
    ui::TextWindow* security_window() { return app_.support_windows_.security_window(); }
    ui::TextWindow* log_window() { return app_.support_windows_.log_window(); }

    // The application's own steps, for tests that take one at a time.
    void queue_ui(core::UiQueue::Task task) { app_._queue_ui(std::move(task)); }
    void drain_ui_queue() { app_._drain_ui_queue(); }
    int effective_requests_per_day() const { return app_._effective_requests_per_day(); }
    void schedule_next_check(bool immediate) { app_._schedule_next_check(immediate); }
    void ensure_schedule_selection() { app_._ensure_schedule_selection(); }
    void trigger_check() { app_.trigger_check(); }
    void apply_fetch_result(news::NewsFetchResult result, bool manual) {
        app_._apply_fetch_result(std::move(result), manual);
    }
    void refresh_visual_state() { app_._refresh_visual_state(); }
    std::string current_tray_color() const { return app_._current_tray_color(); }
    // What choosing the item in the tray menu does.
    void choose(notify::MenuChoice choice) { app_._on_menu_choice(choice); }
    void toggle_timeline_topic(core::Topic topic) { app_._toggle_timeline_topic(topic); }
    void announce_text_async(const std::string& text) { app_._announce_text_async(text); }
    void announce_new_items_async(int article_count, int comment_count, int service_count = 0) {
        app_._announce_new_items_async(article_count, comment_count, service_count);
    }
    void queue_sound_reminder_if_needed(bool reset = false) { app_._queue_sound_reminder_if_needed(reset); }
    void queue_startup_update_check() { app_._queue_startup_update_check(); }
    void maybe_queue_update_check(const std::string& reason) { app_._maybe_queue_update_check(reason); }
    void apply_autostart(bool enabled) { app_.apply_autostart(enabled); }
    void repair_autostart_from_diagnostics() { app_._repair_autostart_from_diagnostics(); }
    std::string registry_snapshot_text() { return app_._registry_snapshot_text(); }
    void open_url(const std::string& url) { app_._open_url(url); }

private:
    TevloNewsWatcherApp& app_;
};

}  // namespace tevlo::app
