// The application object's autostart: the switch carried into the system's
// start entries, and the diagnostics' repair.

#include "app/tevlo_news_watcher.h"
#include "core/app_logging.h"

#include <exception>

namespace tevlo::app {

// Hands the wanted autostart state to the registry object together with the autostart places, and
// offers a repair that applies the stored setting again, saves the settings and reports the
// outcome. The bare call lets exceptions through to its caller, while the repair turns them into a
// log line and a message.
void TevloNewsWatcherApp::apply_autostart(bool enabled) { registry.apply_autostart(enabled, *autostart_); }

void TevloNewsWatcherApp::_repair_autostart_from_diagnostics() {
    try {
        apply_autostart(settings.autostart_enabled);
        registry.save(settings);
    } catch (const std::exception& error) {
        core::get_logger().warning("Autostart-Reparatur fehlgeschlagen | fehler=%s", error.what());
        prompts_->show_error("Autostart konnte nicht repariert werden.\n\n" + std::string(error.what()));
        return;
    }
    core::get_logger().info("Autostart-Reparatur ausgefuehrt | aktiv=%s", settings.autostart_enabled);
    _refresh_diagnostics_window();
    prompts_->show_info("Autostart wurde aus der aktuellen App-Einstellung neu geschrieben.");
}

}  // namespace tevlo::app
