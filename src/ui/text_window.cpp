/*
 * Stacks an optional caption, a read-only text and a button row in a window that is hidden instead
 * of closed, so content and added buttons survive until it is shown again. The button row is split
 * by a stretch: left_buttons_ counts the buttons before it, and both add_button() and button()
 * rely on that count.
 */
#include "ui/text_window.h"

#include "core/app_metadata.h"
#include "ui/fonts.h"
#include "ui/qt_text.h"
#include "ui/window_parts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tevlo::ui {

TextWindow::TextWindow(const TextWindowLook& look, const QIcon& icon, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setWindowTitle(look.title);
    setWindowIcon(icon);
    resize(look.size);
    setMinimumSize(look.minimum);
    setAutoFillBackground(true);
    set_background(this, QColor(qt_text(core::WINDOW_BACKGROUND)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(0);
    caption_ = make_label(this, mono_font(9), "#5B6B83");
    caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An empty caption takes no room; set_caption() reveals it once there is text.
    caption_->hide();
    layout->addWidget(caption_);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("windowText"));
    text_->setReadOnly(true);
    text_->setFont(look.font);
    // Only this mode decides whether lines wrap at all; the next setting merely says where they
    // may break, with words too long for a line being split.
    text_->setLineWrapMode(look.wrap_words ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The selector by object name keeps border and padding off the scroll bars inside.
    text_->setStyleSheet(QStringLiteral(
        "#windowText { background: #FFFFFF; color: #1B2940; border: 1px solid #1B2940; padding: 4px; }"));
    layout->addWidget(text_, 1);
    layout->addSpacing(10);

    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(8);
    buttons_->addStretch(1);
    close_ = make_close_button(this);
    buttons_->addWidget(close_);
    layout->addLayout(buttons_);
    connect(close_, &QPushButton::clicked, this, &QWidget::hide);
}

QPushButton* TextWindow::add_button(const QString& text, std::function<void()> action) {
    QPushButton* button = make_row_button(this, text);
    // The row starts as stretch, close button. The first added button goes to index 0 and the
    // second to index 1, which pushes the stretch to 2 and the close button to 3.
    buttons_->insertWidget(left_buttons_++, button);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

void TextWindow::set_caption(const QString& caption) {
    caption_->setText(caption);
    caption_->setVisible(!caption.isEmpty());
    // The caption keeps 8 pixels to the text below it.
    caption_->setContentsMargins(0, 0, 0, caption.isEmpty() ? 0 : 8);
}

void TextWindow::set_text(const QString& text, bool scroll_to_end) {
    text_->setPlainText(text);
    QScrollBar* bar = text_->verticalScrollBar();
    // Read after the new text is in place, because the scroll range follows the text.
    bar->setValue(scroll_to_end ? bar->maximum() : bar->minimum());
}

QString TextWindow::text() const { return text_->toPlainText(); }

QString TextWindow::caption() const { return caption_->text(); }

void TextWindow::show_and_raise() { bring_to_front(*this); }

QPushButton* TextWindow::button(const QString& text) const {
    // Stops before the stretch, so the close button is not found here; of equal labels the
    // leftmost wins.
    for (int index = 0; index < left_buttons_; ++index) {
        auto* candidate = qobject_cast<QPushButton*>(buttons_->itemAt(index)->widget());
        if (candidate != nullptr && candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}

void TextWindow::closeEvent(QCloseEvent* event) {
    // Kept for the rest of the run, with its text.
    event->ignore();
    hide();
}

}  // namespace tevlo::ui
