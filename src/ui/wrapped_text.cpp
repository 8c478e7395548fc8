#include "ui/wrapped_text.h"

#include <QEvent>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace tevlo::ui {

namespace {

// The width a text asks for before its column is known.
constexpr int PREFERRED_WIDTH = 320;
constexpr int MINIMUM_WIDTH = 80;

}  // namespace

WrappedText::WrappedText(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
    layout_.setFont(font());
}

void WrappedText::set_text(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    layout_.setText(text_);
    laid_out_width_ = -1;
    least_height_ = -1;
    updateGeometry();
    update();
}

void WrappedText::lay_out(int width) const {
    if (width == laid_out_width_) {
        return;
    }
    layout_.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_.endLayout();
    laid_out_width_ = width;
    laid_out_height_ = static_cast<int>(std::ceil(y));
}

int WrappedText::heightForWidth(int width) const {
    lay_out(width);
    return laid_out_height_;
}

QSize WrappedText::sizeHint() const { return {PREFERRED_WIDTH, heightForWidth(PREFERRED_WIDTH)}; }

int WrappedText::least_height() const {
    if (least_height_ < 0) {
        least_height_ = heightForWidth(QWIDGETSIZE_MAX);
    }
    return least_height_;
}

// The height at the narrowest width would be a minimum far above what the
// text needs in its column, and a scroll area makes its content at least as
// tall as the content's minimum: the list would run on past its last card.
QSize WrappedText::minimumSizeHint() const { return {MINIMUM_WIDTH, least_height()}; }

void WrappedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        layout_.setFont(font());
        laid_out_width_ = -1;
        least_height_ = -1;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void WrappedText::paintEvent(QPaintEvent*) {
    lay_out(width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    layout_.draw(&painter, QPointF(0, 0));
}

}  // namespace tevlo::ui
