#pragma once

// "Update-Center": the version state of the installation, and buttons to
// check now, open the versions page and read the local release notes. Built
// once, then only hidden and shown.

#include <QIcon>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace tevlo::ui {

struct UpdateCenterActions {
    std::function<void()> check_now;
    std::function<void()> open_versions_page;
    std::function<void()> show_release_notes;
};

class UpdateCenterWindow : public QWidget {
public:
    UpdateCenterWindow(UpdateCenterActions actions, const QIcon& icon, QWidget* parent = nullptr);

    void set_status_text(const std::string& text);
    QString status_text() const;
    // Shows the window (also from minimised or hidden), raises and focuses it.
    void show_and_raise();

    // What a test or a screenshot needs to find.
    QPushButton& check_now_button() { return *check_now_; }
    QPushButton& versions_page_button() { return *versions_page_; }
    QPushButton& close_button() { return *close_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    UpdateCenterActions actions_;
    QLabel* status_ = nullptr;
    QPushButton* check_now_ = nullptr;
    QPushButton* versions_page_ = nullptr;
    QPushButton* release_notes_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace tevlo::ui
