#include "core/read_error_text.h"

namespace tevlo::core {

std::string read_error_text(const std::error_code& error) {
    // Compared as conditions, so a Windows code finds its portable meaning.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return "nicht gefunden";
    }
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        return "keine Berechtigung";
    }
    if (error == std::errc::is_a_directory) {
        return "ist ein Ordner";
    }
    if (error == std::errc::io_error) {
        return "Lesefehler";
    }
    return "Systemfehler \"" + error.message() + "\"";
}

}  // namespace tevlo::core
