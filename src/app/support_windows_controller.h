#pragma once

#include "app/window_kit.h"
#include "core/ui_queue.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QPushButton;

namespace tevlo::ui {
class TextWindow;
}

namespace tevlo::app {

// What the support windows ask of the rest of the program.
struct SupportActions {
    // The diagnostics' text as things stand now.
    std::function<std::string()> diagnostics_text;
    std::function<void()> repair_autostart;
    std::function<void()> report_issue;
};

// The support windows: diagnostics, checksums and the log. Each is built on
// its first opening and then only hidden and shown; every opening and
// "Aktualisieren" rebuilds the text. Checksums are computed on a thread of
// their own, so the window answers while large files are read.
class SupportWindowsController {
public:
    SupportWindowsController(WindowKit kit, std::shared_ptr<core::UiQueue> queue, SupportActions actions);
    ~SupportWindowsController();
    SupportWindowsController(const SupportWindowsController&) = delete;
    SupportWindowsController& operator=(const SupportWindowsController&) = delete;

    void show_diagnostics_window();
    void _refresh_diagnostics_window();
    void show_security_window();
    void _refresh_security_window();
    void show_log_window();
    void _refresh_log_window();

    // Each absent until first opened.
    ui::TextWindow* diagnostics_window() const { return _diagnostics_window.get(); }
    ui::TextWindow* security_window() const { return _security_window.get(); }
    ui::TextWindow* log_window() const { return _log_window.get(); }

private:
    WindowKit kit_;
    std::shared_ptr<core::UiQueue> queue_;
    SupportActions actions_;
    std::unique_ptr<ui::TextWindow> _diagnostics_window;
    std::unique_ptr<ui::TextWindow> _security_window;
    std::unique_ptr<ui::TextWindow> _log_window;
    // Off while the checksums are computed: the placeholder is no report to copy.
    QPushButton* security_copy_button_ = nullptr;
    // Only the newest computation's text reaches the window.
    unsigned security_generation_ = 0;
    // Last, so it stops and is joined before the windows it writes to go.
    std::jthread security_worker_;
};

}  // namespace tevlo::app
