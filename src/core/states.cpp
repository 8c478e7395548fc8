#include "core/states.h"

namespace tevlo::app {

std::string_view to_string(TrayState state) {
    switch (state) {
    case TrayState::active: return "active";
    case TrayState::new_entries: return "new";
    case TrayState::inactive: return "inactive";
    case TrayState::offline: return "offline";
    case TrayState::warning: return "warning";
    }
    return "active";
}

std::string_view to_string(FetchStatus status) {
    switch (status) {
    case FetchStatus::active: return "active";
    case FetchStatus::offline: return "offline";
    case FetchStatus::warning: return "warning";
    }
    return "active";
}

}  // namespace tevlo::app
