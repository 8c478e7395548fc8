#pragma once

#include <string>
#include <system_error>

namespace tevlo::core {

// Why a file could not be read, in words for the user: the common causes in
// German ("nicht gefunden", "keine Berechtigung", "ist ein Ordner",
// "Lesefehler"); any other names the system's own text, which is often
// English, after a German lead. Works for the codes of either system.
std::string read_error_text(const std::error_code& error);

}  // namespace tevlo::core
