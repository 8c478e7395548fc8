#pragma once

#include "core/user_prompts.h"

#include <QIcon>

#include <string>

class QWidget;

namespace tevlo::app {

// What every window of the program is opened with: the hidden root that
// parents it, the program's icon and the clipboard its copy buttons use.
struct WindowKit {
    QWidget* parent = nullptr;
    QIcon icon;
    core::UserPrompts* prompts = nullptr;

    // The window and the task bar show the program's icon.
    void dress(QWidget& window) const;
    // A clipboard that cannot be had is logged.
    void copy_to_clipboard(const std::string& text) const;
};

}  // namespace tevlo::app
