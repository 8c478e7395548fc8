#include "core/app_logging.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // Windows are drawn off screen unless a test run asks for a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The program's log goes to a home of this test process, set up before any
    // test moves HOME elsewhere.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("tevlo-app-tests-" + std::to_string(getpid()));
    setenv("HOME", home.c_str(), 1);
    unsetenv("LOCALAPPDATA");
    tevlo::app::set_thread_name("MainThread");
    tevlo::app::get_logger();

    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::filesystem::remove_all(home);
    return status;
}
