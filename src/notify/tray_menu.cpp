/*
 * Builds the tray menu as a tree of plain values from one snapshot of inputs. Small helpers make
 * the plain, checkable, separator and submenu nodes, and `build_tray_menu` puts them in display
 * order. Nothing is kept between calls, so equal inputs give equal trees, which the defaulted
 * comparison in the header can tell.
 */
#include "notify/tray_menu.h"

#include "core/app_metadata.h"

#include <utility>

namespace tevlo::notify {

namespace {

using Kind = TrayMenuItem::Kind;

// Kind, enabled state and value stay at the defaults of `TrayMenuItem`: a plain, enabled item with
// value 0.
TrayMenuItem item(std::string label, MenuCommand command) {
    TrayMenuItem result;
    result.label = std::move(label);
    result.choice.command = command;
    return result;
}

TrayMenuItem check_item(std::string label, MenuCommand command, bool checked) {
    TrayMenuItem result = item(std::move(label), command);
    result.checkable = true;
    result.checked = checked;
    return result;
}

TrayMenuItem separator() {
    TrayMenuItem result;
    result.kind = Kind::separator;
    return result;
}

// The node's own command stays `none`; only its children stand for commands.
TrayMenuItem submenu(std::string label, std::vector<TrayMenuItem> children) {
    TrayMenuItem result;
    result.kind = Kind::submenu;
    result.label = std::move(label);
    result.children = std::move(children);
    return result;
}

// One check item for each offered count. If the configured count is not among the options, no item
// is checked.
std::vector<TrayMenuItem> entry_count_items(const TrayMenuInputs& inputs) {
    std::vector<TrayMenuItem> items;
    for (const int count : _timeline_entry_count_options()) {
        const bool current = count == inputs.timeline_entry_count;
        std::string label = _timeline_entry_count_label(count);
        // Only the chosen count tells how many entries are stored, and only when there are some:
        // with 30 chosen and 12 stored its label reads "30 Einträge (aktuell 12 gespeichert)".
        if (current && inputs.monitored_count > 0) {
            label += " (aktuell " + std::to_string(inputs.monitored_count) + " gespeichert)";
        }
        TrayMenuItem entry = check_item(std::move(label), MenuCommand::timeline_entry_count, current);
        // These items share one command, so the value is what tells the choices apart.
        entry.choice.value = count;
        items.push_back(std::move(entry));
    }
    return items;
}

std::vector<TrayMenuItem> requests_items(const TrayMenuInputs& inputs) {
    std::vector<TrayMenuItem> items;
    for (const int number : core::REQUESTS_PER_DAY_OPTIONS) {
        TrayMenuItem entry = check_item(_requests_per_day_label(number), MenuCommand::requests_per_day,
                                        number == inputs.requests_per_day);
        // As with the entry counts, the number travels in the choice and need not be read back
        // from the label.
        entry.choice.value = number;
        items.push_back(std::move(entry));
    }
    return items;
}

std::vector<TrayMenuItem> archive_items(const TrayMenuInputs& inputs) {
    std::vector<TrayMenuItem> items{item("Archiv exportieren", MenuCommand::export_archive),
                                    item("Archiv leeren", MenuCommand::clear_archive)};
    for (TrayMenuItem& entry : items) {
        // Both archive commands are greyed out while nothing is archived, yet they stay in the
        // menu, so its layout does not depend on the count.
        entry.enabled = inputs.archived_count > 0;
    }
    return items;
}

}  // namespace

std::string _requests_per_day_label(int requests_per_day) {
    return std::to_string(requests_per_day) + " Abfragen pro Tag";
}

std::string _timeline_entry_count_label(int entry_count) { return std::to_string(entry_count) + " Einträge"; }

std::vector<int> _timeline_entry_count_options() {
    return {core::TIMELINE_ENTRY_COUNT_OPTIONS.begin(), core::TIMELINE_ENTRY_COUNT_OPTIONS.end()};
}

// The order of this list is the order on screen, and the first entry must remain the default item.
// The check marks show the state passed in; choosing such an item changes nothing here.
std::vector<TrayMenuItem> build_tray_menu(const TrayMenuInputs& inputs) {
    return {
        item("Alles Neue anzeigen", MenuCommand::show_headlines),
        item("Jetzt abfragen", MenuCommand::check_now),
        submenu("Anzahl Einträge", entry_count_items(inputs)),
        submenu("Archiv", archive_items(inputs)),
        item("Zur Webseite", MenuCommand::open_website),
        item("Protokoll anzeigen", MenuCommand::open_log),
        item("Fehler melden", MenuCommand::report_issue),
        item("Update-Center", MenuCommand::update_center),
        item("Diagnose / Reparatur", MenuCommand::diagnostics),
        item("Sicherheit / Prüfsummen", MenuCommand::security),
        item("Ersteinrichtung", MenuCommand::setup_wizard),
        separator(),
        item("Hilfe zur Bedienung", MenuCommand::help),
        item("FAQ", MenuCommand::faq),
        item("Release-Hinweise", MenuCommand::release_notes),
        item("Info", MenuCommand::info),
        separator(),
        check_item("Aktiv / Inaktiv", MenuCommand::toggle_active, inputs.is_active),
        check_item("Autostart", MenuCommand::toggle_autostart, inputs.autostart_enabled),
        check_item("Sound bei neuen Einträgen", MenuCommand::toggle_sound, inputs.sound_enabled),
        submenu("Abfragen pro Tag", requests_items(inputs)),
        separator(),
        item("Beenden", MenuCommand::quit),
    };
}

}  // namespace tevlo::notify
