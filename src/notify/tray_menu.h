#pragma once

// The tray menu as plain data: labels, check marks, enabled states and the
// command each item stands for. The application object fills in the values it
// holds; the tray icon turns the data into the one menu it shows and keeps that
// menu up to date in place.

#include <string>
#include <vector>

namespace tevlo::notify {

enum class MenuCommand {
    none,
    show_headlines,
    check_now,
    timeline_entry_count,
    export_archive,
    clear_archive,
    open_website,
    open_log,
    report_issue,
    update_center,
    diagnostics,
    security,
    setup_wizard,
    help,
    faq,
    release_notes,
    info,
    toggle_active,
    toggle_autostart,
    toggle_sound,
    requests_per_day,
    quit,
};

struct MenuChoice {
    MenuCommand command = MenuCommand::none;
    // The count or number of the two sub-menus' items; 0 elsewhere.
    int value = 0;

    bool operator==(const MenuChoice&) const = default;
};

struct TrayMenuItem {
    enum class Kind { item, separator, submenu };

    Kind kind = Kind::item;
    std::string label;
    MenuChoice choice;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    std::vector<TrayMenuItem> children;

    bool operator==(const TrayMenuItem&) const = default;
};

// Everything the menu shows that depends on the settings and the entries.
struct TrayMenuInputs {
    bool is_active = true;
    bool autostart_enabled = true;
    bool sound_enabled = true;
    int requests_per_day = 10;
    int timeline_entry_count = 30;
    // Entries of the whole timeline (active topics, archived ones included).
    int monitored_count = 0;
    int archived_count = 0;
};

std::string _requests_per_day_label(int requests_per_day);
std::string _timeline_entry_count_label(int entry_count);
std::vector<int> _timeline_entry_count_options();

// The whole menu, top to bottom; the first item is the default item.
std::vector<TrayMenuItem> build_tray_menu(const TrayMenuInputs& inputs);

}  // namespace tevlo::notify
