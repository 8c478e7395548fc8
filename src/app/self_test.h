#pragma once

#include <ostream>

namespace tevlo::app {

// One check in the console: loads the settings, prints what the program would
// work with and returns the exit status.
int run_self_test(std::ostream& out);

}  // namespace tevlo::app
