#include "app/setup_wizard_controller.h"

#include "core/app_logging.h"
#include "ui/setup_wizard_window.h"

#include <utility>

namespace tevlo::app {

SetupWizardController::SetupWizardController(WindowKit kit, SetupWizardHooks hooks)
    : kit_(std::move(kit)), hooks_(std::move(hooks)) {}

SetupWizardController::~SetupWizardController() = default;

void SetupWizardController::show_setup_wizard(bool automatic) {
    if (_setup_wizard_window) {
        _setup_wizard_window->show_and_raise();
        return;
    }
    automatic_ = automatic;
    // Both run from the queue, so the window is never destroyed inside its
    // own button's click.
    _setup_wizard_window = std::make_unique<ui::SetupWizardWindow>(
        hooks_.values(),
        ui::SetupWizardActions{
            .save =
                [this](const ui::SetupWizardValues& values) {
                    hooks_.queue([this, values] { _save_setup_wizard(values); });
                },
            .close = [this] { hooks_.queue([this] { _close_setup_wizard(); }); },
        },
        kit_.icon, kit_.parent);
    kit_.dress(*_setup_wizard_window);
    core::get_logger().info("Ersteinrichtung geöffnet | automatisch=%s", automatic);
    _setup_wizard_window->show_and_raise();
}

void SetupWizardController::raise_if_open() {
    if (_setup_wizard_window) {
        _setup_wizard_window->show_and_raise();
    }
}

void SetupWizardController::_save_setup_wizard(const ui::SetupWizardValues& values) {
    // A second click may have been queued before the first one closed the window.
    if (_setup_wizard_window && hooks_.save(values)) {
        _forget_setup_wizard();
    }
}

void SetupWizardController::_close_setup_wizard() {
    if (!_setup_wizard_window) {
        return;
    }
    // Closing the window that came by itself counts as done, so it does not
    // come back at every start; a window opened from the menu changes nothing.
    if (automatic_) {
        hooks_.closed_after_automatic_opening();
    }
    _forget_setup_wizard();
}

void SetupWizardController::_forget_setup_wizard() {
    _setup_wizard_window.reset();
    automatic_ = false;
}

}  // namespace tevlo::app
