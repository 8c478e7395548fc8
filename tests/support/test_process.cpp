#include "support/test_process.h"

#include "core/app_logging.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace tevlo::testing {

std::filesystem::path prepare_test_process() {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("tevlo-test-process-" + std::to_string(getpid()));
    setenv("HOME", home.c_str(), 1);
    unsetenv("LOCALAPPDATA");
    app::set_thread_name("MainThread");
    app::get_logger();
    return home;
}

}  // namespace tevlo::testing
