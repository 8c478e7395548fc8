#pragma once

// The settings and autostart entries as support reads them: a text that goes
// into the error report and closes the diagnostics text.

#include "platform/registry_hive.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace tevlo::report {

// Where the login entries are, as the autostart places tell it.
struct AutostartFacts {
    std::string command;
    std::filesystem::path startup_entry;
    bool startup_entry_exists = false;
    std::filesystem::path installed_entry;
    bool installed_entry_exists = false;
};

// Lines joined by line feeds, ending with one. A missing key is part of the
// text; any other read error throws platform::RegistryError.
std::string registry_snapshot_text(platform::RegistryHive& hive, const AutostartFacts& autostart,
                                   std::chrono::local_seconds now);

}  // namespace tevlo::report
