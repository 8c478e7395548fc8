#include "core/app_logging.h"
#include "platform/known_folders.h"
#include "windows/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (const auto status = tevlo::testing::run_child_role()) {
        return *status;
    }
    // The log of this process lives in a data folder of its own, whatever the
    // tests do with LOCALAPPDATA later. The folder stays: the log is open to
    // the end, and MinGW's remove_all never returns on a tree with an open file.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() /
        ("tevlo-windows-tests-" + std::to_string(tevlo::platform::process_id()));
    _wputenv_s(L"LOCALAPPDATA", data.c_str());
    tevlo::core::set_thread_name("MainThread");
    tevlo::core::get_logger();

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
