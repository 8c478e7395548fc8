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
    const std::filesystem::path& icon_source() const { return app_._icon_source; }
    const std::string& headlines_status() const { return app_._headlines_status_var; }
    bool scroll_to_top_requested() const { return app_._headlines_scroll_top_next; }
    // Absent until the window is first asked for.
    ui::HeadlinesWindow* headlines_window() { return app_._headlines_window.get(); }
    ui::UpdateCenterWindow* update_center_window() { return app_._update_center_window.get(); }
    // Absent while the wizard is not open.
    ui::SetupWizardWindow* setup_wizard_window() { return app_._setup_wizard_window.get(); }
    // What the start plans 700 ms after a first start.
    void show_setup_wizard_if_needed() { app_._show_setup_wizard_if_needed(); }
    // The information window under `key`; absent until first opened.
    ui::TextWindow* dialog_window(const std::string& key) {
        const auto found = app_._dialog_windows.find(key);
        return found == app_._dialog_windows.end() ? nullptr : found->second.get();
    }
    updates::UpdateChecker& updates() { return app_.updates_; }
    ui::TextWindow* diagnostics_window() { return app_._diagnostics_window.get(); }
    ui::TextWindow* security_window() { return app_._security_window.get(); }
    ui::TextWindow* log_window() { return app_._log_window.get(); }

private:
    TevloNewsWatcherApp& app_;
};

}  // namespace tevlo::app
