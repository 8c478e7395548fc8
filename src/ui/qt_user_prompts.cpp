/*
 * Each question or message blocks its caller in a modal dialog until the user answers. Asking for
 * a save path only yields the chosen path; nothing is written here.
 */
#include "ui/qt_user_prompts.h"

#include "core/app_metadata.h"
#include "ui/qt_text.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace tevlo::ui {

void QtUserPrompts::show_info(const std::string& text) {
    QMessageBox::information(parent_, qt_text(core::APP_NAME), qt_text(text));
}

void QtUserPrompts::show_warning(const std::string& text) {
    QMessageBox::warning(parent_, qt_text(core::APP_NAME), qt_text(text));
}

void QtUserPrompts::show_error(const std::string& text) {
    QMessageBox::critical(parent_, qt_text(core::APP_NAME), qt_text(text));
}

bool QtUserPrompts::ask_yes_no(const std::string& text) {
    // Closing the box without choosing Yes counts as no.
    return QMessageBox::question(parent_, qt_text(core::APP_NAME), qt_text(text), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtUserPrompts::ask_save_path(const std::string& title,
                                                                   const std::string& proposed_name) {
    // "list.csv" gives ".csv" and so the filter "CSV-Dateien (*.csv);;Alle Dateien (*.*)". A name
    // without an extension gives an empty suffix and one ending in a dot gives just ".", and both
    // keep the general filter alone.
    const std::string suffix = std::filesystem::path(proposed_name).extension().string();
    QString filter = QStringLiteral("Alle Dateien (*.*)");
    if (suffix.size() > 1) {
        const QString bare = qt_text(suffix.substr(1));
        filter = QStringLiteral("%1-Dateien (*.%2);;").arg(bare.toUpper(), bare) + filter;
    }
    QFileDialog dialog(parent_, qt_text(title), qt_text(proposed_name), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (suffix.size() > 1) {
        // Appended by the dialog when the user types a name without a suffix.
        dialog.setDefaultSuffix(qt_text(suffix.substr(1)));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().front().toStdWString());
}

void QtUserPrompts::copy_to_clipboard(const std::string& text) { QGuiApplication::clipboard()->setText(qt_text(text)); }

}  // namespace tevlo::ui
