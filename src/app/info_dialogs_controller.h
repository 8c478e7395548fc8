#pragma once

#include "app/window_kit.h"

#include <QSize>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tevlo::ui {
class TextWindow;
}

namespace tevlo::app {

// The information windows: help, FAQ, release notes and the program info.
// Each is built on its first opening, then only shown again with the text it
// was built with.
class InfoDialogsController {
public:
    explicit InfoDialogsController(WindowKit kit);
    ~InfoDialogsController();
    InfoDialogsController(const InfoDialogsController&) = delete;
    InfoDialogsController& operator=(const InfoDialogsController&) = delete;

    void show_help_dialog();
    void show_faq_dialog();
    void show_release_notes_dialog();
    void show_info_dialog();
    // The window under `key` ("help", "faq", "release-notes", "info"); absent
    // until first opened.
    ui::TextWindow* window(const std::string& key) const;

private:
    // The text is built only when the window is.
    void _show_text_window(const std::string& key, const std::string& title,
                           const std::function<std::string()>& build_text, QSize size);

    WindowKit kit_;
    std::map<std::string, std::unique_ptr<ui::TextWindow>> _dialog_windows;
};

}  // namespace tevlo::app
