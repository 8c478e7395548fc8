/*
 * Shows itself on construction and then changes only when the job calls step() or finish(),
 * because that job occupies the thread that would otherwise run the event loop. Each of them
 * alters the widgets first and pumps pending events afterwards, so that the change gets painted.
 */
#include "ui/progress_dialog.h"

#include "core/app_metadata.h"
#include "ui/fonts.h"
#include "ui/qt_text.h"
#include "ui/window_parts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tevlo::ui {

ProgressDialog::ProgressDialog(const QString& title, const QString& message, int maximum, const QIcon& icon,
                               QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setWindowIcon(icon);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(430, 150);
    setAutoFillBackground(true);
    set_background(this, QColor(qt_text(core::WINDOW_BACKGROUND)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    message_ = make_label(this, text_font(10), "#1B2940");
    message_->setText(message);
    layout->addWidget(message_);
    bar_ = new QProgressBar(this);
    // A maximum of 0 turns the bar into a busy indicator without a measurable end.
    bar_->setRange(0, maximum);
    // A fresh bar stands at -1, so value() would report that until the first step.
    bar_->setValue(0);
    bar_->setTextVisible(false);
    layout->addWidget(bar_);
    QLabel* wait = make_label(this, text_font(9), "#5B6B83");
    wait->setText(QStringLiteral("Bitte kurz warten."));
    layout->addWidget(wait);
    layout->addStretch(1);

    show();
    let_redraws_through();
}

void ProgressDialog::step(const QString& message, int value) {
    message_->setText(message);
    bar_->setValue(value);
    let_redraws_through();
}

void ProgressDialog::finish() {
    hide();
    let_redraws_through();
}

QString ProgressDialog::message() const { return message_->text(); }

int ProgressDialog::value() const { return bar_->value(); }

void ProgressDialog::let_redraws_through() {
    // User input stays queued for a later pass, but timers and queued signals can still run their
    // handlers in here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace tevlo::ui
