#pragma once

// Desktop entries, the files in which Linux desktops keep what a program is
// and how it starts, as the autostart folder holds them.

#include <filesystem>
#include <optional>
#include <string>

namespace tevlo::platform {

// The Exec= value that starts `program` with no arguments: the path in double
// quotes, escaped by the rules of Exec and then by those of string values.
std::string desktop_exec_value(const std::string& program);

// An entry of the program's own that starts `program`. TryExec= names the
// file too, so a desktop skips the entry quietly once that file is gone.
std::string own_desktop_entry(const std::string& program);

// The entry's Exec= as a desktop reads it, string escapes undone; none when
// the file is missing or unreadable or has no such key.
std::optional<std::string> desktop_entry_exec(const std::filesystem::path& entry);

}  // namespace tevlo::platform
