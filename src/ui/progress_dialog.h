#pragma once

// A small modal window that shows how far a job on the interface thread has
// come. While it is open the user's input to the program waits; only redraws
// are let through after each step.

#include <QDialog>
#include <QIcon>
#include <QString>

class QLabel;
class QProgressBar;

namespace tevlo::ui {

class ProgressDialog : public QDialog {
public:
    ProgressDialog(const QString& title, const QString& message, int maximum, const QIcon& icon,
                   QWidget* parent = nullptr);

    void step(const QString& message, int value);
    // Closes the window and lets the desktop redraw what it covered.
    void finish();

    QString message() const;
    int value() const;

private:
    void let_redraws_through();

    QLabel* message_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

}  // namespace tevlo::ui
