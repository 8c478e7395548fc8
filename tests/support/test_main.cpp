/*
 * Prepares the process, runs the registered tests, then removes the process's home and returns
 * their status.
 */
#include "support/test_process.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const auto home = tevlo::testing::prepare_test_process();
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::filesystem::remove_all(home);
    return status;
}
