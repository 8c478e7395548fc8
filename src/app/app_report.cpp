// "Fehler melden": the report files, and the mail program that takes them.

#include "app/tevlo_news_watcher.h"
#include "core/app_logging.h"
#include "core/paths.h"
#include "platform/known_folders.h"
#include "report/mail_routes.h"
#include "report/registry_snapshot.h"
#include "report/report_files.h"
#include "report/support_mail.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"

#include <optional>

namespace tevlo::app {

namespace {

// Gathers registry data, archive and log into a ZIP file, writes a mail draft that carries it and
// tries to open a mail program, once the user has agreed. Queued work is held back while the files
// are made; the outcome is kept in local variables and shown only after the hold has ended. The
// autostart facts and the registry text gathered here also feed the diagnostics window.
constexpr std::string_view REPORT_QUESTION =
    "Es wird jetzt ein Fehlerbericht vorbereitet.\n"
    "\n"
    "Ablauf:\n"
    "1. Die Registry-Einträge, die Archivdatei und die aktuelle Protokolldatei werden als ZIP-Datei verpackt.\n"
    "2. Der Pfad zur ZIP-Datei wird in die Zwischenablage kopiert.\n"
    "3. Danach wird Ihr E-Mail-Programm möglichst mit bereits angehängter ZIP-Datei geöffnet.\n"
    "\n"
    "Hinweis: In der vorbereiteten E-Mail können persönliche Daten enthalten sein. Im Zweifel können Sie den "
    "Inhalt vorher ansehen; es handelt sich um reinen Text.\n"
    "\n"
    "Soll jetzt fortgefahren werden?";

// Reports pile up with every "Fehler melden"; the newest stay for a support
// request that is still open. Never throws: the report is made by now.
void remove_old_reports(const std::filesystem::path& dir) {
    try {
        // The count is logged only when something was removed, so an ordinary report adds no line
        // about it.
        if (const std::size_t removed = report::remove_old_reports(dir, core::MAX_ERROR_REPORTS); removed > 0) {
            core::get_logger().info("Alte Fehlerberichte entfernt | ordner=%s | dateien=%s", platform::path_to_utf8(dir),
                                    removed);
        }
    } catch (const std::exception& error) {
        core::get_logger().warning("Alte Fehlerberichte konnten nicht entfernt werden | ordner=%s | fehler=%s",
                                   platform::path_to_utf8(dir), error.what());
    }
}

bool file_exists(const std::filesystem::path& file) {
    // The form with an error code does not throw on a file system error. A path that cannot be
    // examined counts as not existing.
    std::error_code error;
    return std::filesystem::exists(file, error);
}

}  // namespace

void TevloNewsWatcherApp::report_issue() {
    if (!prompts_->ask_yes_no(std::string(REPORT_QUESTION))) {
        core::get_logger().info("Fehlerbericht abgebrochen | grund=anwender");
        return;
    }
    std::filesystem::path zip_path;
    // Starts as the manual route and changes only when open_support_mail returns another one.
    std::string route(report::MANUAL_ROUTE);
    // Keeps a copy of the message, since the exception is gone once the catch block ends. The
    // optional tells a failure with an empty text from no failure.
    std::optional<std::string> failure;
    {
        // The progress window lets redraws through; tray commands and outcomes
        // queued meanwhile wait until the report is made instead of running
        // inside it. Message boxes come after, so quitting is never held up.
        const QueueHold hold(*this);
        try {
            // Declared outside the inner block because the path is needed after it. The end of
            // that block destroys the progress window before the mail program is opened.
            std::filesystem::path draft_path;
            {
                ui::ProgressDialog progress(ui::qt_text(core::APP_NAME) + QStringLiteral(" - Fehlerbericht"),
                                            QStringLiteral("Registry, Archivdatei und Protokolldatei werden gesammelt ..."),
                                            3, _window_icon_photo, &root);
                progress.step(QStringLiteral("ZIP-Datei wird erstellt ..."), 1);
                zip_path = _create_error_report_zip();
                // Copied before the mail steps, so the path is already at hand if no mail program
                // can be opened.
                prompts_->copy_to_clipboard(platform::path_to_utf8(zip_path));
                progress.step(QStringLiteral("E-Mail mit Anhang wird vorbereitet ..."), 2);
                // Comes after the ZIP file, whose finished path the draft takes as its attachment.
                draft_path = _create_support_mail_draft(zip_path);
                progress.step(QStringLiteral("Mailprogramm wird vorbereitet ..."), 3);
                progress.finish();
            }
            route = report::open_support_mail(
                *shell_, {.to = std::string(core::SUPPORT_EMAIL()), .draft = draft_path, .attachment = zip_path});
            core::get_logger().info("Fehlerbericht erstellt | pfad=%s | mailclient=%s", platform::path_to_utf8(zip_path),
                                    route);
            // Comes after the new report has been written, so the limit is applied with that
            // report already in the folder.
            remove_old_reports(zip_path.parent_path());
        } catch (const std::exception& error) {
            core::get_logger().exception("Fehlerbericht fehlgeschlagen");
            failure = error.what();
        }
    }
    // "Beenden" may have waited for the report; nothing is shown after it.
    if (quitting_) {
        return;
    }
    // Tested before the route, because after a failure the route may still be the manual one and
    // the ZIP path may be empty.
    if (failure) {
        prompts_->show_error("Der Fehlerbericht konnte nicht erstellt werden.\n" + *failure);
        return;
    }
    // Only the manual route needs a word to the user; with any other the method ends without a
    // message.
    if (route == report::MANUAL_ROUTE) {
        prompts_->show_warning("Es konnte kein E-Mail-Programm automatisch geöffnet werden.\n\n"
                               "Bitte erstellen Sie die E-Mail manuell und hängen Sie die ZIP-Datei an.\n\n"
                               "ZIP-Datei:\n" +
                               platform::path_to_utf8(zip_path) +
                               "\n\nDer Pfad wurde zusätzlich in die Zwischenablage kopiert.");
    }
}

// Looks at the entries anew on each call, so the facts describe the moment of the call. A path
// that cannot be examined shows up as a false flag and does not stop the report.
report::AutostartFacts TevloNewsWatcherApp::_autostart_facts() const {
    const platform::Autostart& places = autostart_places();
    return {
        .command = places.autostart_command(),
        .startup_entry = places.startup_entry_path(),
        .startup_entry_exists = file_exists(places.startup_entry_path()),
        .startup_entry_command = places.startup_entry_command(),
        .installed_entry = places.installed_entry_path(),
        .installed_entry_exists = file_exists(places.installed_entry_path()),
    };
}

// Serves both the ZIP file and the diagnostics window, so the two are worded alike, each with the
// state at its own time.
std::string TevloNewsWatcherApp::_registry_snapshot_text() {
    return report::registry_snapshot_text(registry.hive(), _autostart_facts(), _now_seconds());
}

std::filesystem::path TevloNewsWatcherApp::_create_error_report_zip() {
    // The folder chosen here is also the one report_issue tidies, since it takes the parent of the
    // returned path.
    const std::filesystem::path zip_path = core::_resolve_report_dir() / report::report_file_name(_now_seconds(), ".zip");
    report::write_report_zip(zip_path, _registry_snapshot_text(), core::log_file_path(), _archive_path);
    return zip_path;
}

std::filesystem::path TevloNewsWatcherApp::_create_support_mail_draft(const std::filesystem::path& attachment_path) {
    // The clock is read again, so the draft's name can be built from a later time than the ZIP
    // file's.
    const std::filesystem::path draft_path =
        core::_resolve_report_dir() / report::report_file_name(_now_seconds(), ".eml");
    report::write_mail_draft(draft_path, {.to = std::string(core::SUPPORT_EMAIL()),
                                          .subject = report::support_mail_subject(),
                                          .body = report::support_mail_body_text(),
                                          .attachment = attachment_path});
    return draft_path;
}

}  // namespace tevlo::app
