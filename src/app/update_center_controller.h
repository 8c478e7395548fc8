#pragma once

#include "app/window_kit.h"
#include "core/ui_queue.h"
#include "core/user_prompts.h"
#include "settings/app_settings.h"
#include "updates/update_check.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tevlo::ui {
class UpdateCenterWindow;
}

namespace tevlo::app {

// What the update check asks of the rest of the program.
struct UpdateHooks {
    std::function<std::chrono::local_seconds()> now;
    // Saves the settings; a failure is logged, never thrown.
    std::function<void()> save_settings;
    std::function<void(const std::string&)> open_url;
    std::function<void()> show_release_notes;
};

// The update check: at every start, after a successful news check when it is
// due or a failed first check is to be repeated, and on request; its notice;
// and the update centre, built on the first request, then only shown and
// hidden. It keeps the time of the last check and the last version announced
// in the settings it is given.
class UpdateCenterController {
public:
    UpdateCenterController(updates::UpdateChecker::Worker worker, settings::AppSettings& settings,
                           core::UserPrompts& prompts, std::shared_ptr<core::UiQueue> queue, WindowKit kit,
                           UpdateHooks hooks);
    ~UpdateCenterController();
    UpdateCenterController(const UpdateCenterController&) = delete;
    UpdateCenterController& operator=(const UpdateCenterController&) = delete;

    void _queue_startup_update_check();
    void _maybe_queue_update_check(const std::string& reason);
    void run_update_check_now();
    bool _is_update_check_due() const;
    void _apply_update_check_result(const updates::UpdateOutcome& outcome);
    void _show_update_notice(const std::string& remote_version);
    void show_update_center_window();
    void _refresh_update_center_status(const std::string& extra = {});
    std::string _update_center_status_text(const std::string& extra = {}) const;
    // A download ends now; a versions text being read is left to its thread.
    void stop() { checker_.stop(); }

    updates::UpdateChecker& checker() { return checker_; }
    // Absent until first opened.
    ui::UpdateCenterWindow* window() const { return window_.get(); }

private:
    settings::AppSettings& settings_;
    core::UserPrompts& prompts_;
    WindowKit kit_;
    UpdateHooks hooks_;
    std::unique_ptr<ui::UpdateCenterWindow> window_;
    // Last, so its thread is let go before what its outcome would reach.
    updates::UpdateChecker checker_;
};

}  // namespace tevlo::app
