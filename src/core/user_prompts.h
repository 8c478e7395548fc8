#pragma once

// What the program asks of the user and the desktop: message boxes titled with
// the program's name, a save-file dialog and the clipboard. The Qt side shows
// real ones; tests answer them as scripted.

#include <filesystem>
#include <optional>
#include <string>

namespace tevlo::core {

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual void show_info(const std::string& text) = 0;
    virtual void show_warning(const std::string& text) = 0;
    virtual void show_error(const std::string& text) = 0;
    virtual bool ask_yes_no(const std::string& text) = 0;
    // A save-file dialog offering files of the proposed name's kind; nullopt
    // when the user cancels.
    virtual std::optional<std::filesystem::path> ask_save_path(const std::string& title,
                                                               const std::string& proposed_name) = 0;
    // May throw when the clipboard cannot be had.
    virtual void copy_to_clipboard(const std::string& text) = 0;
};

}  // namespace tevlo::core
