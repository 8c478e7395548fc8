/*
 * Takes the program from its command line to its exit status. Help, version and rejected arguments
 * are answered first, then the folders and the log are prepared and the self-test may run; only
 * after that come the single-instance guard, Qt and the application object. Rejected arguments
 * give 2, a folder that cannot be made or a caught failure gives 1.
 */
#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "core/command_line.h"
#include "core/paths.h"
#include "app/self_test.h"
#include "app/tevlo_news_watcher.h"
#include "text/text.h"
#include "platform/known_folders.h"
#include "platform/single_instance.h"
#include "ui/translations.h"

#include <QApplication>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace tevlo::app;
    tevlo::core::set_thread_name("MainThread");
    tevlo::text::keep_openssl_past_exit();

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const tevlo::core::CommandLineOptions options = tevlo::core::parse_command_line(arguments);
    if (options.rejected) {
        std::cerr << tevlo::core::usage_text(tevlo::core::APP_SLUG, *options.rejected);
        return 2;
    }
    if (options.help || options.version) {
        std::cout << (options.help ? tevlo::core::usage_text(tevlo::core::APP_SLUG) : tevlo::core::version_text());
        return 0;
    }
    // Without its folders the program can keep nothing; it says so and ends.
    try {
        // Called for their effect alone: a folder that cannot be made throws here, before the
        // logger is first asked for.
        tevlo::core::log_dir();
        tevlo::core::_resolve_report_dir();
    } catch (const std::filesystem::filesystem_error& error) {
        std::cerr << tevlo::core::APP_NAME << ": Der Datenordner kann nicht angelegt werden: "
                  << tevlo::platform::path_to_utf8(error.path1())
                  << "\nBitte prüfen Sie, ob dort eine Datei gleichen Namens liegt oder die Schreibrechte fehlen.\n";
        return 1;
    }
    tevlo::core::get_logger();
    // Comes before the guard and Qt, so a self-test also runs beside an open instance.
    if (options.self_test) {
        // The fetch's failure ends the self-test; what was printed stays.
        try {
            return run_self_test(std::cout);
        } catch (const std::exception& error) {
            std::cerr << error.what() << '\n';
            return 1;
        }
    }

    tevlo::platform::SingleInstanceGuard guard{std::string(tevlo::core::MUTEX_NAME)};
    // A second start ends quietly with 0, before Qt or the application object is made.
    if (guard.already_running()) {
        guard.close();
        return 0;
    }

    QApplication qt(argc, argv);
    tevlo::ui::install_german_translation(qt);
    // Closing the last window must not end the program, which goes on in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    int status = 0;
    try {
        // The application object lives only in this block: it is destroyed before the guard is
        // closed and before qt, which its windows need. So start must not return until the program
        // is to end.
        TevloNewsWatcherApp app;
        app.start(options.show_headlines);
    } catch (...) {
        tevlo::core::get_logger().exception("Start fehlgeschlagen | fehler=%s", tevlo::core::current_error_text());
        std::cerr << tevlo::core::APP_NAME << ": " << tevlo::core::current_error_text() << '\n';
        status = 1;
    }
    guard.close();
    return status;
}
