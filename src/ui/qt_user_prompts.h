#pragma once

#include "core/user_prompts.h"

class QWidget;

namespace tevlo::ui {

// Qt's message boxes titled with the program's name, its save-file dialog and
// the desktop's clipboard.
class QtUserPrompts final : public core::UserPrompts {
public:
    // `parent` centres the boxes; it may be null.
    explicit QtUserPrompts(QWidget* parent = nullptr) : parent_(parent) {}

    void show_info(const std::string& text) override;
    void show_warning(const std::string& text) override;
    void show_error(const std::string& text) override;
    bool ask_yes_no(const std::string& text) override;
    std::optional<std::filesystem::path> ask_save_path(const std::string& title,
                                                       const std::string& proposed_name) override;
    void copy_to_clipboard(const std::string& text) override;

private:
    QWidget* parent_;
};

}  // namespace tevlo::ui
