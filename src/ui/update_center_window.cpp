/*
 * Shows a status text above a row of buttons and does no update work of its own: each of the three
 * left buttons forwards its click to one of the given actions, and results come back through
 * set_status_text(). The label is the only store of that text, so status_text() reads it from
 * there. Closing by button or title bar merely hides the window.
 */
#include "ui/update_center_window.h"

#include "core/app_metadata.h"
#include "ui/fonts.h"
#include "ui/qt_text.h"
#include "ui/window_parts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tevlo::ui {

// All three actions must hold a callable, as clicking a button with an empty one throws.
UpdateCenterWindow::UpdateCenterWindow(UpdateCenterActions actions, const QIcon& icon, QWidget* parent)
    : QWidget(parent, Qt::Window), actions_(std::move(actions)) {
    setWindowIcon(icon);
    setWindowTitle(qt_text(core::APP_NAME) + QStringLiteral(" - Update-Center"));
    resize(700, 420);
    setMinimumSize(620, 340);
    setAutoFillBackground(true);
    set_background(this, QColor(qt_text(core::WINDOW_BACKGROUND)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);

    QLabel* heading = make_label(this, text_font(14, true), "#173A7A");
    heading->setText(QStringLiteral("Update-Center"));
    layout->addWidget(heading);
    layout->addSpacing(10);

    status_ = make_label(this, mono_font(10), "#1B2940");
    // The style sheet below selects the label by this name, so the two must change together.
    status_->setObjectName(QStringLiteral("updateStatus"));
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lets the user mark the status text and copy it.
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setStyleSheet(
        QStringLiteral("#updateStatus { background: #FFFFFF; color: #1B2940; border: 1px solid #1B2940; padding: 10px; }"));
    // The stretch factor gives the label all the extra height when the window grows.
    layout->addWidget(status_, 1);
    layout->addSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    check_now_ = make_row_button(this, QStringLiteral("Jetzt prüfen"));
    versions_page_ = make_row_button(this, QStringLiteral("Versionsseite öffnen"));
    release_notes_ = make_row_button(this, QStringLiteral("Lokale Release-Hinweise"));
    close_ = make_close_button(this);
    buttons->addWidget(check_now_);
    buttons->addWidget(versions_page_);
    buttons->addWidget(release_notes_);
    // Pushes the close button to the right edge, apart from the three actions.
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    // The member is looked up at the click through this, so the connection holds no copy of the
    // action.
    connect(check_now_, &QPushButton::clicked, this, [this] { actions_.check_now(); });
    connect(versions_page_, &QPushButton::clicked, this, [this] { actions_.open_versions_page(); });
    connect(release_notes_, &QPushButton::clicked, this, [this] { actions_.show_release_notes(); });
    connect(close_, &QPushButton::clicked, this, &QWidget::hide);
}

void UpdateCenterWindow::set_status_text(const std::string& text) { status_->setText(qt_text(text)); }

QString UpdateCenterWindow::status_text() const { return status_->text(); }

void UpdateCenterWindow::show_and_raise() { bring_to_front(*this); }

void UpdateCenterWindow::closeEvent(QCloseEvent* event) {
    // Kept for the rest of the run, with its status text.
    event->ignore();
    // An ignored close event leaves the window visible, so it has to be hidden here.
    hide();
}

}  // namespace tevlo::ui
