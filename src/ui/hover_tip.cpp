/*
 * Opens a small window below a widget as soon as the pointer enters it. An event filter on the
 * widget turns enter, leave, hide and mouse presses into show() and hide(). Window and label exist
 * just while the tip is open, so a null window_ means closed, and open_tip, shared by all tips,
 * lets a new one close its predecessor.
 */
#include "ui/hover_tip.h"

#include "ui/fonts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>

namespace tevlo::ui {
namespace {

constexpr int WRAP_WIDTH = 520;
constexpr int PADDING_X = 7;
constexpr int PADDING_Y = 4;
constexpr int OFFSET_X = 18;
constexpr int GAP_BELOW = 8;

// The tip now open, if any. Only the interface thread shows tips.
HoverTip* open_tip = nullptr;

}  // namespace

HoverTip::HoverTip(QWidget* widget, const QString& text) : QObject(widget), widget_(widget), text_(text) {
    widget_->installEventFilter(this);
}

// Clears open_tip if it points here, so the next tip to open does not call into a destroyed
// object.
HoverTip::~HoverTip() { hide(); }

void HoverTip::set_text(const QString& text) {
    text_ = text;
    // A closed tip just stores the text; show() builds the label from it.
    if (label_) {
        label_->setText(text_);
        fit_to_text();
    }
}

void HoverTip::show() {
    if (window_ || text_.isEmpty()) return;
    // The old tip has to close before open_tip is overwritten, as this pointer is the one way to
    // reach it.
    if (open_tip != nullptr) open_tip->hide();
    open_tip = this;
    // A window of its own, so the tip may reach past the widget's window.
    window_ = std::make_unique<QFrame>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    window_->setFrameStyle(QFrame::Box | QFrame::Plain);
    window_->setLineWidth(1);
    QPalette colours = window_->palette();
    colours.setColor(QPalette::Window, QColor(0xFF, 0xF8, 0xD8));
    colours.setColor(QPalette::WindowText, QColor(0x1B, 0x29, 0x40));
    window_->setPalette(colours);
    window_->setAutoFillBackground(true);

    label_ = new QLabel(text_, window_.get());
    // Tips show titles and addresses from the site: never read as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setWordWrap(true);
    label_->setFont(text_font(9));
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(PADDING_X, PADDING_Y, PADDING_X, PADDING_Y);
    layout->addWidget(label_);

    fit_to_text();
    window_->move(widget_->mapToGlobal(QPoint(OFFSET_X, widget_->height() + GAP_BELOW)));
    window_->show();
}

void HoverTip::hide() {
    if (open_tip == this) open_tip = nullptr;
    // The label is a child of the window and dies with it in the next line.
    label_ = nullptr;
    window_.reset();
}

void HoverTip::fit_to_text() {
    // As wide as the longest line, wrapped at the wrap width.
    const QRect text_box = QFontMetrics(label_->font())
                               .boundingRect(QRect(0, 0, WRAP_WIDTH, 0), Qt::AlignLeft | Qt::TextWordWrap, text_);
    // With the width fixed, adjustSize() can work out the height of the wrapped lines. A word too
    // long to break may measure wider than 520, hence the cap.
    label_->setFixedWidth(std::min(text_box.width(), WRAP_WIDTH));
    window_->adjustSize();
}

bool HoverTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_) {
        switch (event->type()) {
            case QEvent::Enter:
                show();
                break;
            case QEvent::Leave:
            case QEvent::Hide:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                hide();
                break;
            default:
                break;
        }
    }
    // Never consumes the event, so the widget still reacts to clicks and pointer moves.
    return false;
}

}  // namespace tevlo::ui
