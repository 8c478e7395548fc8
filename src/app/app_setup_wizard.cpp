// What the set-up wizard shows of the settings, and what saving it changes.

#include "app/tevlo_news_watcher.h"
#include "core/app_logging.h"
#include "ui/setup_wizard_window.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace tevlo::app {
namespace {

// The stored names, sorted and joined by commas.
std::string topic_keys(const core::TopicSet& topics) {
    std::vector<std::string> keys;
    for (const core::Topic topic : topics) {
        keys.emplace_back(to_string(topic));
    }
    // Sorting by name makes the log line independent of the order in which the set is walked.
    std::ranges::sort(keys);
    std::string joined;
    for (const std::string& key : keys) {
        // Only the first key finds joined empty and gets no comma, so sorted keys a, b, c become
        // a,b,c. No topics give an empty text.
        joined += (joined.empty() ? "" : ",") + key;
    }
    return joined;
}

}  // namespace

// Opens the wizard as automatic until the completed flag is set, which happens on a successful
// save or when the automatic wizard is closed.
void TevloNewsWatcherApp::_show_setup_wizard_if_needed() {
    if (!settings.setup_wizard_completed) {
        show_setup_wizard(true);
    }
}

void TevloNewsWatcherApp::show_setup_wizard(bool automatic) { setup_wizard_.show_setup_wizard(automatic); }

// The number of requests travels as text and is parsed again in _save_setup_wizard.
ui::SetupWizardValues TevloNewsWatcherApp::_setup_wizard_values() const {
    return {
        .is_active = settings.is_active,
        .autostart_enabled = settings.autostart_enabled,
        .sound_enabled = _effective_sound_enabled(),
        .requests_per_day = std::to_string(_effective_requests_per_day()),
        .active_topics = settings.active_timeline_topics,
    };
}

// Returns true once the values are taken over. Autostart is applied before the completed flag is
// set, so a failure there does not count as a finished set-up.
bool TevloNewsWatcherApp::_save_setup_wizard(const ui::SetupWizardValues& values) {
    settings.is_active = values.is_active;
    settings.autostart_enabled = values.autostart_enabled;
    try {
        apply_autostart(settings.autostart_enabled);
    } catch (const std::exception& error) {
        // The window stays open, so the user can try again or close it.
        core::get_logger().warning("Ersteinrichtung: Autostart konnte nicht gesetzt werden | fehler=%s", error.what());
        return false;
    }
    settings.sound_enabled = values.sound_enabled;
    // Text that is not a whole number falls back to the number in effect. Either way the value
    // still passes the sanitizer.
    settings.requests_per_day = settings::sanitize_requests_per_day(
        settings::parse_whole_number(values.requests_per_day).value_or(_effective_requests_per_day()));
    settings.active_timeline_topics = values.active_topics;
    settings.setup_wizard_completed = true;
    core::get_logger().info("Ersteinrichtung gespeichert | aktiv=%s | autostart=%s | sound=%s | abfragen=%s | ressorts=%s",
                            settings.is_active, settings.autostart_enabled, settings.sound_enabled,
                            _effective_requests_per_day(), topic_keys(settings.active_timeline_topics));
    // Planning reads the active switch and the request number, so both must be set by now.
    _schedule_next_check(false);
    _refresh_visual_state();
    return true;
}

// Closing counts as done, so the wizard does not open by itself again. After a successful save the
// flag is already set and nothing is written here.
void TevloNewsWatcherApp::_close_automatic_setup_wizard() {
    if (!settings.setup_wizard_completed) {
        settings.setup_wizard_completed = true;
        _save_settings_logged();
    }
}

}  // namespace tevlo::app
