#pragma once

// The notification-area icon with its context menu. The menu is built once from
// the first menu data it gets and afterwards only updated in place, so a menu
// the user holds open stays open while the icon blinks. Each colour's picture
// is drawn once; blinking only swaps pictures already made.

#include "notify/tray_menu.h"

#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::ui {

class TrayIcon {
public:
    // `draw` makes the picture of a colour ("#RRGGBB"). `on_choice` runs for
    // every chosen item and for a left click on the icon, which stands for the
    // menu's first (default) item.
    TrayIcon(std::string_view identifier, std::function<QImage(std::string_view colour)> draw,
             std::function<void(notify::MenuChoice)> on_choice);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Each does nothing when the value is the one shown already.
    void show_colour(const std::string& colour);
    void set_hover_text(const std::string& text);
    // The menu keeps its shape from the first call.
    void set_menu(const std::vector<notify::TrayMenuItem>& items);
    void start();
    void stop();

    QSystemTrayIcon& system_icon() { return icon_; }
    QMenu& menu() { return menu_; }

private:
    void apply_items(QMenu& menu, const std::vector<notify::TrayMenuItem>& items);

    std::function<QImage(std::string_view)> draw_;
    std::function<void(notify::MenuChoice)> on_choice_;
    std::map<std::string, QIcon, std::less<>> pictures_;
    std::string shown_colour_;
    std::vector<notify::TrayMenuItem> shown_items_;
    QMenu menu_;
    QSystemTrayIcon icon_;
    std::map<const QAction*, notify::MenuChoice> choices_;
    notify::MenuChoice default_choice_;
};

}  // namespace tevlo::ui
