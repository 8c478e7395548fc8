#pragma once

// "Ersteinrichtung": the main settings in one window. A view only: it shows
// the values it is given and hands the ticked ones back; the application
// decides what saving and closing mean.

#include "core/app_metadata.h"
#include "core/states.h"

#include <QIcon>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace tevlo::ui {

struct SetupWizardValues {
    bool is_active = true;
    bool autostart_enabled = true;
    bool sound_enabled = true;
    // The drop-down's text; shown selected when it is one of the options.
    std::string requests_per_day;
    core::TopicSet active_topics;

    bool operator==(const SetupWizardValues&) const = default;
};

struct SetupWizardActions {
    std::function<void(const SetupWizardValues&)> save;
    // "Schließen" or the title bar's close.
    std::function<void()> close;
};

class SetupWizardWindow : public QWidget {
public:
    SetupWizardWindow(const SetupWizardValues& values, SetupWizardActions actions, const QIcon& icon,
                      QWidget* parent = nullptr);

    SetupWizardValues values() const;
    // Shows the window (also from minimised), raises and focuses it.
    void show_and_raise();

    // What a test or a screenshot needs to find.
    QCheckBox& active_box() { return *active_; }
    QCheckBox& autostart_box() { return *autostart_; }
    QCheckBox& sound_box() { return *sound_; }
    QComboBox& requests_box() { return *requests_; }
    QCheckBox& topic_box(core::Topic topic);
    QPushButton& save_button() { return *save_; }
    QPushButton& close_button() { return *close_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    SetupWizardActions actions_;
    QCheckBox* active_ = nullptr;
    QCheckBox* autostart_ = nullptr;
    QCheckBox* sound_ = nullptr;
    QComboBox* requests_ = nullptr;
    // In the order of TIMELINE_TOPICS.
    std::array<QCheckBox*, core::TIMELINE_TOPICS.size()> topics_{};
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace tevlo::ui
