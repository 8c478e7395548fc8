/*
 * Turns plain inputs into the tray's state, colour and texts without keeping anything between
 * calls. `choose_tray_state` picks the state by priority, `tray_color` maps it to a colour for the
 * current blink phase, and the two text builders serve the hover text and the last-check line.
 */
#include "notify/tray_state.h"

#include "core/app_metadata.h"
#include "text/dates.h"

#include <chrono>
#include <optional>

namespace tevlo::notify {

namespace chrono = std::chrono;

namespace {

std::string fixed_text(core::TrayState state) { return std::string(core::TRAY_STATE_TEXTS.at(state)); }

}  // namespace

// The order of the tests is the priority: with health `offline` and three unread articles the
// result is offline, and the unread entries stay hidden until the health state changes. The views
// are copied into the result, so it may outlive the inputs.
TrayChoice choose_tray_state(const TrayInputs& inputs) {
    using core::TrayState;
    if (!inputs.is_active) {
        return {TrayState::inactive, fixed_text(TrayState::inactive)};
    }
    if (inputs.health_state == core::FetchStatus::offline) {
        return {TrayState::offline, fixed_text(TrayState::offline)};
    }
    if (inputs.health_state == core::FetchStatus::warning) {
        // A specific warning replaces the fixed text; an empty one falls back to it.
        return {TrayState::warning,
                inputs.warning_text.empty() ? fixed_text(TrayState::warning) : std::string(inputs.warning_text)};
    }
    const UnreadCounts& unread = inputs.unread;
    if (unread.articles > 0 || unread.comments > 0 || unread.service_entries > 0) {
        return {TrayState::new_entries, std::string(inputs.unread_summary)};
    }
    return {TrayState::active, fixed_text(TrayState::active)};
}

std::string tray_color(core::TrayState state, bool blink_phase_on) {
    if (state == core::TrayState::new_entries && !blink_phase_on) {
        return std::string(core::TRAY_STATE_COLORS.at(core::TrayState::active));
    }
    return std::string(core::TRAY_STATE_COLORS.at(state));
}

std::string _build_hover_text(std::string_view state_text, int requests_per_day) {
    std::string text(core::APP_NAME);
    text += " | ";
    text += state_text;
    text += " | ";
    text += std::to_string(requests_per_day);
    text += " Abfragen/Tag";
    return text;
}

std::string _build_last_check_text(std::string_view last_check_iso) {
    if (last_check_iso.empty()) {
        return "Noch keine Prüfung erfolgt.";
    }
    const std::optional<chrono::local_seconds> moment = text::read_local_datetime(last_check_iso);
    // A stored time that cannot be read is shown as it stands.
    if (!moment) {
        return "Letzte Prüfung: " + std::string(last_check_iso);
    }
    return "Letzte Prüfung: " + text::format_display_minute(*moment);
}

}  // namespace tevlo::notify
