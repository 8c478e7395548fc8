#pragma once

// A tooltip of one widget that opens at once below the widget instead of after
// Qt's delay at the pointer, and whose text can change while it is open (the
// filter tiles change it as the pointer moves).

#include <QFrame>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

namespace tevlo::ui {

// The widget's child, so `widget->findChild<HoverTip*>()` finds it. One tip
// is open at a time: a tip that opens closes the one before, so a widget's
// tip gives way to that of a child the pointer enters. The text is plain
// text, never markup.
class HoverTip : public QObject {
    Q_OBJECT

public:
    // Shows on pointer entry, hides on leave, on any mouse press and when the
    // widget hides.
    HoverTip(QWidget* widget, const QString& text);
    ~HoverTip() override;

    // An open tip shows the new text at once.
    void set_text(const QString& text);
    // Nothing when already shown or the text is empty.
    void show();
    void hide();
    bool is_shown() const { return window_ != nullptr; }
    QString text() const { return text_; }
    // The window and the label of the open tip, else null.
    QFrame* window() const { return window_.get(); }
    QLabel* label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit_to_text();

    QWidget* widget_;
    QString text_;
    std::unique_ptr<QFrame> window_;
    QLabel* label_ = nullptr;
};

}  // namespace tevlo::ui
