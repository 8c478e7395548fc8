#pragma once

// The read-only text windows of the program (diagnostics, checksums, log,
// help and the other information texts): a scrolled text, a row of buttons on
// the left and "Schließen" on the right. Built once, then hidden and shown.

#include <QFont>
#include <QIcon>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QHBoxLayout;

namespace tevlo::ui {

struct TextWindowLook {
    QString title;
    QSize size;
    QSize minimum;
    QFont font;
    // Off: long lines run on and scroll sideways.
    bool wrap_words = true;
};

class TextWindow : public QWidget {
public:
    TextWindow(const TextWindowLook& look, const QIcon& icon, QWidget* parent = nullptr);

    // A button at the right end of the left group.
    QPushButton* add_button(const QString& text, std::function<void()> action);
    // A line above the text, such as the file the text comes from.
    void set_caption(const QString& caption);
    void set_text(const QString& text, bool scroll_to_end = false);
    QString text() const;
    QString caption() const;
    // Shows the window (also from minimised or hidden), raises and focuses it.
    void show_and_raise();

    QPushButton& close_button() { return *close_; }
    // The left button with this text; null when there is none.
    QPushButton* button(const QString& text) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* caption_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QPushButton* close_ = nullptr;
    int left_buttons_ = 0;
};

}  // namespace tevlo::ui
