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
    // Nothing a test runs may reach outside this machine: the program's own
    // addresses lead to a closed port unless a test serves them.
    setenv("TEVLO_NEWS_BASE_URL", "http://127.0.0.1:9/", 1);
    setenv("TEVLO_MAKER_BASE_URL", "http://127.0.0.1:9/", 1);
    core::set_thread_name("MainThread");
    core::get_logger();
    return home;
}

}  // namespace tevlo::testing
