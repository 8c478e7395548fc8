#include "platform/session_end.h"

#include <windows.h>

#include <utility>

namespace tevlo::platform {

namespace {

std::function<void()>* end_callback = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (end_callback) {
                (*end_callback)();
            }
            // Windows ends the process once this returns; give the interface
            // thread time to save first.
            Sleep(2000);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// The windowed program learns of a logoff through WM_QUERYENDSESSION, which the
// toolkit turns into its own session signal; this handler covers console runs.
void install_session_end_handler(std::function<void()> on_end) {
    if (end_callback) {
        return;
    }
    end_callback = new std::function<void()>(std::move(on_end));
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace tevlo::platform
