#pragma once

#include <filesystem>

namespace tevlo::testing {

// Sets what every test of this process relies on: German local time, and a
// log in a home of the process's own (tests move HOME around later, the log
// stays). Returns that home; the caller removes it at the end.
std::filesystem::path prepare_test_process();

}  // namespace tevlo::testing
