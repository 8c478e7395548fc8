/*
 * Keeps a tray icon and its menu in step with plain data while touching Qt as little as possible.
 * Colours pass through a cache of finished icons, and menu data is compared with the last list
 * before being applied. Applying works level by level: an empty menu first gets its actions, then
 * each action is updated from the item at the same index. A click looks its choice up by action,
 * so updates can change a choice without reconnecting anything.
 */
#include "ui/tray_icon.h"

#include "ui/qt_text.h"

#include <QAction>
#include <QActionGroup>
#include <QPixmap>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tevlo::ui {

using Kind = notify::TrayMenuItem::Kind;

TrayIcon::TrayIcon(std::string_view identifier, std::function<QImage(std::string_view colour)> draw,
                   std::function<void(notify::MenuChoice)> on_choice)
    : draw_(std::move(draw)), on_choice_(std::move(on_choice)) {
    icon_.setObjectName(qt_text(identifier));
    icon_.setContextMenu(&menu_);
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason reason) {
        // Double and middle clicks are ignored. Before the first filled menu arrives, a click
        // passes a default-constructed choice.
        if (reason == QSystemTrayIcon::Trigger) {
            on_choice_(default_choice_);
        }
    });
}

void TrayIcon::show_colour(const std::string& colour) {
    if (colour == shown_colour_) {
        return;
    }
    auto found = pictures_.find(colour);
    if (found == pictures_.end()) {
        // The drawing function runs on the first use of a colour only; later calls find the icon
        // in the map.
        found = pictures_.emplace(colour, QIcon(QPixmap::fromImage(draw_(colour)))).first;
    }
    icon_.setIcon(found->second);
    shown_colour_ = colour;
}

void TrayIcon::set_hover_text(const std::string& text) {
    const QString hover = qt_text(text);
    if (hover != icon_.toolTip()) {
        icon_.setToolTip(hover);
    }
}

void TrayIcon::set_menu(const std::vector<notify::TrayMenuItem>& items) {
    if (items == shown_items_ && !menu_.actions().isEmpty()) {
        return;
    }
    const bool first = menu_.actions().isEmpty();
    apply_items(menu_, items);
    // Stored only after applying has succeeded, so a thrown error leaves the previous list as the
    // one shown.
    shown_items_ = items;
    if (first && !items.empty()) {
        menu_.setDefaultAction(menu_.actions().constFirst());
        // Fixed by the first list that has items; later updates do not alter what a left click
        // chooses.
        default_choice_ = items.front().choice;
    }
}

void TrayIcon::apply_items(QMenu& menu, const std::vector<notify::TrayMenuItem>& items) {
    if (menu.actions().isEmpty()) {
        // A menu of nothing but checkable items is a single choice (the counts,
        // the requests per day): one exclusive group, drawn with radio marks.
        const bool single_choice = !items.empty() && std::ranges::all_of(items, &notify::TrayMenuItem::checkable);
        QActionGroup* group = single_choice ? new QActionGroup(&menu) : nullptr;
        for (const notify::TrayMenuItem& item : items) {
            switch (item.kind) {
            case Kind::separator:
                menu.addSeparator();
                break;
            case Kind::submenu:
                // Added empty; the update loop below fills it by calling this method for the
                // submenu.
                menu.addMenu(qt_text(item.label));
                break;
            case Kind::item: {
                QAction* action = menu.addAction(qt_text(item.label));
                if (group != nullptr) {
                    group->addAction(action);
                }
                QObject::connect(action, &QAction::triggered, &menu, [this, action] {
                    // Qt has already moved the mark; the application moves it
                    // once it has taken the choice.
                    apply_items(menu_, shown_items_);
                    on_choice_(choices_.at(action));
                });
                break;
            }
            }
        }
    }
    const QList<QAction*> actions = menu.actions();
    // Items and actions are paired by index, so a level built with five entries must get five each
    // time.
    if (static_cast<std::size_t>(actions.size()) != items.size()) {
        throw std::logic_error("Das Tray-Menü hat seinen Aufbau geändert.");
    }
    for (std::size_t index = 0; index < items.size(); ++index) {
        const notify::TrayMenuItem& item = items[index];
        QAction* action = actions[static_cast<qsizetype>(index)];
        if (item.kind == Kind::separator) {
            continue;
        }
        // Qt compares before it changes anything, so unchanged items cause no redraw.
        action->setText(qt_text(item.label));
        action->setEnabled(item.enabled);
        if (item.kind == Kind::submenu) {
            apply_items(*action->menu(), item.children);
            continue;
        }
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        // Refreshed on each update, so the click handler finds the current choice.
        choices_[action] = item.choice;
    }
}

void TrayIcon::start() { icon_.show(); }

void TrayIcon::stop() { icon_.hide(); }

}  // namespace tevlo::ui
