#include "notify/tray_state.h"

#include "core/app_metadata.h"
#include "news/datetime_parse.h"

#include <chrono>
#include <optional>

namespace tevlo::notify {

namespace chrono = std::chrono;

namespace {

std::string fixed_text(std::string_view state) { return std::string(app::TRAY_STATE_TEXTS.at(state)); }

}  // namespace

TrayChoice choose_tray_state(const TrayInputs& inputs) {
    if (!inputs.is_active) {
        return {std::string(app::STATE_INACTIVE), fixed_text(app::STATE_INACTIVE)};
    }
    if (inputs.health_state == app::STATE_OFFLINE) {
        return {std::string(app::STATE_OFFLINE), fixed_text(app::STATE_OFFLINE)};
    }
    if (inputs.health_state == app::STATE_WARNING) {
        return {std::string(app::STATE_WARNING),
                inputs.warning_text.empty() ? fixed_text(app::STATE_WARNING) : std::string(inputs.warning_text)};
    }
    const UnreadCounts& unread = inputs.unread;
    if (unread.articles > 0 || unread.comments > 0 || unread.service_entries > 0) {
        return {std::string(app::STATE_NEW), std::string(inputs.unread_summary)};
    }
    return {std::string(app::STATE_ACTIVE), fixed_text(app::STATE_ACTIVE)};
}

std::string tray_color(std::string_view state, bool blink_phase_on) {
    if (state == app::STATE_NEW && !blink_phase_on) {
        return std::string(app::TRAY_STATE_COLORS.at(app::STATE_ACTIVE));
    }
    return std::string(app::TRAY_STATE_COLORS.at(state));
}

std::string _build_hover_text(std::string_view state_text, int requests_per_day) {
    std::string text(app::APP_NAME);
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
    const std::optional<chrono::local_seconds> moment = news::read_local_datetime(last_check_iso);
    if (!moment) {
        return "Letzte Prüfung: " + std::string(last_check_iso);
    }
    return "Letzte Prüfung: " + news::format_display_minute(*moment);
}

}  // namespace tevlo::notify
