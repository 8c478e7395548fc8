#pragma once

#include "app/window_kit.h"
#include "core/ui_queue.h"

#include <functional>
#include <memory>

namespace tevlo::ui {
class SetupWizardWindow;
struct SetupWizardValues;
}  // namespace tevlo::ui

namespace tevlo::app {

// What the set-up wizard asks of the rest of the program.
struct SetupWizardHooks {
    // What the window shows when it opens.
    std::function<ui::SetupWizardValues()> values;
    // Takes the user's choices; false keeps the window open to try again.
    std::function<bool(const ui::SetupWizardValues&)> save;
    // The window that opened by itself was closed without saving.
    std::function<void()> closed_after_automatic_opening;
    // Runs a task from the interface thread's queue.
    std::function<void(core::UiQueue::Task)> queue;
};

// "Ersteinrichtung": opened by itself after a first start, or from the menu.
// Its window lives only while it is open.
class SetupWizardController {
public:
    SetupWizardController(WindowKit kit, SetupWizardHooks hooks);
    ~SetupWizardController();
    SetupWizardController(const SetupWizardController&) = delete;
    SetupWizardController& operator=(const SetupWizardController&) = delete;

    void show_setup_wizard(bool automatic);
    // Brings an open wizard to the front again.
    void raise_if_open();
    // Absent while the wizard is not open.
    ui::SetupWizardWindow* window() const { return _setup_wizard_window.get(); }

private:
    void _save_setup_wizard(const ui::SetupWizardValues& values);
    void _close_setup_wizard();
    void _forget_setup_wizard();

    WindowKit kit_;
    SetupWizardHooks hooks_;
    std::unique_ptr<ui::SetupWizardWindow> _setup_wizard_window;
    bool automatic_ = false;
};

}  // namespace tevlo::app
