/*
 * Fills a form from the given settings once and from then on keeps the edited state in the widgets
 * alone. Saving gathers that state through values() and passes it to the save action, while the
 * window itself stays open. Both the close button and the title bar end in closeEvent(), which
 * hides the window and then reports to the close action. The topic boxes are tied to their topics
 * by position, so the constructor, values() and topic_box() depend on the same order of
 * TIMELINE_TOPICS.
 */
#include "ui/setup_wizard_window.h"

#include "ui/fonts.h"
#include "ui/qt_text.h"
#include "ui/window_parts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace tevlo::ui {
namespace {

constexpr const char* HEADING_COLOUR = "#173A7A";

// Only Windows is named: elsewhere the desktop starts the program at login.
#ifdef _WIN32
constexpr std::string_view AUTOSTART_LABEL = "Mit Windows starten";
#else
constexpr std::string_view AUTOSTART_LABEL = "Beim Anmelden starten";
#endif

QString topic_label(core::Topic topic) {
    switch (topic) {
    case core::Topic::news: return QStringLiteral("Artikel");
    case core::Topic::jobs: return QStringLiteral("Jobs");
    case core::Topic::homes: return QStringLiteral("Wohnungen");
    case core::Topic::meetings: return QStringLiteral("Sitzungen");
    case core::Topic::comments: return QStringLiteral("Kommentare");
    }
    // Reached only by a value outside the listed enumerators; its box would carry no text.
    return {};
}

// Works on a copy of the palette and replaces one role, so the widget's other colours stay as they
// were. WindowText is the role in which check boxes and group boxes draw their labels.
void set_text_colour(QWidget* widget, const char* colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    widget->setPalette(palette);
}

QCheckBox* make_setting_box(QWidget* parent, const QString& text, bool checked) {
    auto* box = new QCheckBox(text, parent);
    box->setFont(text_font(10, true));
    set_text_colour(box, HEADING_COLOUR);
    box->setChecked(checked);
    return box;
}

// The topic must be in TIMELINE_TOPICS: for a missing one the search ends at the list's size,
// which is one past the last valid index into topics_.
std::size_t topic_index(core::Topic topic) {
    return static_cast<std::size_t>(
        std::distance(core::TIMELINE_TOPICS.begin(), std::ranges::find(core::TIMELINE_TOPICS, topic)));
}

}  // namespace

// The values are read during construction and not kept. Both actions must hold a callable, as
// calling an empty std::function throws.
SetupWizardWindow::SetupWizardWindow(const SetupWizardValues& values, SetupWizardActions actions, const QIcon& icon,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window), actions_(std::move(actions)) {
    setWindowIcon(icon);
    setWindowTitle(qt_text(core::APP_NAME) + QStringLiteral(" - Ersteinrichtung"));
    resize(620, 520);
    setMinimumSize(560, 460);
    setAutoFillBackground(true);
    set_background(this, QColor(qt_text(core::WINDOW_BACKGROUND)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    // With no automatic spacing, each gap below is an explicit addSpacing().
    layout->setSpacing(0);

    QLabel* heading = make_label(this, text_font(15, true), HEADING_COLOUR);
    heading->setText(QStringLiteral("Ersteinrichtung"));
    layout->addWidget(heading);
    layout->addSpacing(6);

    QLabel* note = make_label(this, text_font(10), "#5B6B83");
    note->setText(QStringLiteral("Diese Einstellungen können später jederzeit über das Tray-Menü geändert werden."));
    note->setWordWrap(true);
    note->setMaximumWidth(540);
    layout->addWidget(note);
    layout->addSpacing(16);

    active_ = make_setting_box(this, QStringLiteral("Überwachung aktiv"), values.is_active);
    autostart_ = make_setting_box(this, qt_text(AUTOSTART_LABEL), values.autostart_enabled);
    sound_ = make_setting_box(this, QStringLiteral("Sound bei neuen Einträgen"), values.sound_enabled);
    // The order in this list is the order on screen.
    for (QCheckBox* box : {active_, autostart_, sound_}) {
        layout->addWidget(box);
        layout->addSpacing(8);
    }
    layout->addSpacing(6);

    auto* requests_row = new QHBoxLayout;
    requests_row->setSpacing(10);
    QLabel* requests_label = make_label(this, text_font(10, true), HEADING_COLOUR);
    requests_label->setText(QStringLiteral("Abfragen pro Tag"));
    requests_ = new QComboBox(this);
    requests_->setFont(text_font(10));
    requests_->setEditable(false);
    requests_->setMinimumContentsLength(8);
    // Sizes the field for the eight characters set above instead of measuring its entries.
    requests_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (const int number : core::REQUESTS_PER_DAY_OPTIONS) {
        requests_->addItem(QString::number(number));
    }
    // Text that matches no option gives index -1: nothing is selected, and values() then returns
    // an empty string for this field unless the user picks a number.
    requests_->setCurrentIndex(requests_->findText(qt_text(values.requests_per_day)));
    requests_row->addWidget(requests_label);
    requests_row->addWidget(requests_);
    requests_row->addStretch(1);
    layout->addLayout(requests_row);
    layout->addSpacing(16);

    auto* topics = new QGroupBox(QStringLiteral("Ressorts in Alles Neue"), this);
    topics->setFont(text_font(10, true));
    set_text_colour(topics, HEADING_COLOUR);
    auto* grid = new QGridLayout(topics);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    for (std::size_t position = 0; position < core::TIMELINE_TOPICS.size(); ++position) {
        const core::Topic topic = core::TIMELINE_TOPICS[position];
        auto* box = new QCheckBox(topic_label(topic), topics);
        // The group box hands its own font down to its children, so each box needs one set
        // explicitly.
        box->setFont(text_font(10));
        box->setChecked(values.active_topics.contains(topic));
        // Stored at the topic's own position, which is how a box is later matched to its topic.
        topics_[position] = box;
        // Fills two columns row by row: position 3 lands in row 1, column 1, and position 4 starts
        // row 2.
        grid->addWidget(box, static_cast<int>(position / 2), static_cast<int>(position % 2));
    }
    // The empty third column takes the spare width and keeps both box columns at the left.
    grid->setColumnStretch(2, 1);
    layout->addWidget(topics);
    layout->addStretch(1);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    close_ = make_row_button(this, QStringLiteral("Schließen"));
    save_ = make_primary_button(this, QStringLiteral("Speichern"));
    buttons->addWidget(close_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);

    // The explicit this-> is needed because the constructor's parameter hides the method of the
    // same name. The form is read at the click, so the action gets the current ticks.
    connect(save_, &QPushButton::clicked, this, [this] { actions_.save(this->values()); });
    // Goes through close() and not hide(), so that closeEvent() runs and the close action is told.
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
}

SetupWizardValues SetupWizardWindow::values() const {
    // The drop-down's text is passed on as it stands, without conversion to a number.
    SetupWizardValues values{
        .is_active = active_->isChecked(),
        .autostart_enabled = autostart_->isChecked(),
        .sound_enabled = sound_->isChecked(),
        .requests_per_day = requests_->currentText().toStdString(),
        .active_topics = {},
    };
    for (std::size_t position = 0; position < topics_.size(); ++position) {
        if (topics_[position]->isChecked()) {
            values.active_topics.insert(core::TIMELINE_TOPICS[position]);
        }
    }
    return values;
}

void SetupWizardWindow::show_and_raise() { bring_to_front(*this); }

// Returns a reference to the live box, so ticking it through this changes what values() reports.
QCheckBox& SetupWizardWindow::topic_box(core::Topic topic) { return *topics_[topic_index(topic)]; }

void SetupWizardWindow::closeEvent(QCloseEvent* event) {
    // The application decides what closing means and when the window goes.
    // Hidden at once all the same: quitting ends only once no window is
    // left visible.
    event->ignore();
    hide();
    // Called last, when the window is already invisible to whatever the application does next.
    actions_.close();
}

}  // namespace tevlo::ui
