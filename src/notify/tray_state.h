#pragma once

// The tray's state, colour and texts as pure functions of plain values, so the
// application object only gathers its fields and hands them over.

#include "core/states.h"

#include <string>
#include <string_view>

namespace tevlo::notify {

// Unread entries of the timeline topics that are switched on.
struct UnreadCounts {
    int articles = 0;
    int comments = 0;
    int service_entries = 0;
};

struct TrayInputs {
    bool is_active = true;
    // Outcome of the last check or planning step.
    core::FetchStatus health_state = core::FetchStatus::active;
    std::string_view warning_text;
    UnreadCounts unread;
    // The timeline's unread summary for `unread`; shown in the state "new".
    std::string_view unread_summary;
};

struct TrayChoice {
    core::TrayState state = core::TrayState::active;
    std::string text;

    bool operator==(const TrayChoice&) const = default;
};

// First matching rule wins: inactive, offline, warning, then new or active.
TrayChoice choose_tray_state(const TrayInputs& inputs);

// The colour text for a state; a new entry's red alternates with the active colour while
// the blink phase is off.
std::string tray_color(core::TrayState state, bool blink_phase_on);

// "{APP_NAME} | {state_text} | {requests_per_day} Abfragen/Tag", unshortened.
std::string _build_hover_text(std::string_view state_text, int requests_per_day);

// The headlines window's line about the stored last-check time.
std::string _build_last_check_text(std::string_view last_check_iso);

}  // namespace tevlo::notify
