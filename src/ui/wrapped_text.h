#pragma once

// Plain text wrapped at word boundaries to the widget's width. The text is
// shaped once and its lines are kept for the last width asked about, so a
// list of cards measures and paints each text without laying it out anew
// for every question the layouts ask.

#include <QTextLayout>
#include <QWidget>

namespace tevlo::ui {

class WrappedText : public QWidget {
public:
    explicit WrappedText(QWidget* parent = nullptr);

    void set_text(const QString& text);
    QString text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the lines out for `width` unless they are laid out for it already.
    void lay_out(int width) const;
    // The height in the widest column: the least the text takes at any width.
    int least_height() const;

    QString text_;
    mutable QTextLayout layout_;
    mutable int laid_out_width_ = -1;
    mutable int laid_out_height_ = 0;
    mutable int least_height_ = -1;
};

}  // namespace tevlo::ui
