#pragma once

#include <functional>

namespace tevlo::platform {

// Calls `on_end` once when the user's session or the system asks the program to
// end (Linux: SIGTERM or SIGINT; Windows: console close, logoff or shutdown events).
// The callback runs on a background thread; it must only hand the work over.
void install_session_end_handler(std::function<void()> on_end);

}  // namespace tevlo::platform
