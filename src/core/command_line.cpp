/*
 * Turns the program's arguments into option flags and builds the console texts for usage and
 * version. Parsing prints nothing and ends nothing: the caller acts on the flags and can hand a
 * rejected argument on to the usage text.
 */
#include "core/command_line.h"

#include "core/app_metadata.h"

namespace tevlo::core {

CommandLineOptions parse_command_line(const std::vector<std::string>& arguments) {
    CommandLineOptions options;
    // The list must not hold the program's own name, since a string that matches no flag is
    // rejected.
    for (const std::string& argument : arguments) {
        if (argument == "--self-test") {
            options.self_test = true;
        } else if (argument == "--show-headlines") {
            options.show_headlines = true;
        } else if (argument == "--help") {
            options.help = true;
            break;
        } else if (argument == "--version") {
            options.version = true;
            break;
        } else {
            // For "--self-test --foo --help" the result has self_test set and rejected holding
            // "--foo", while help stays false because reading stops here.
            options.rejected = argument;
            break;
        }
    }
    return options;
}

std::string usage_text(std::string_view program, std::optional<std::string_view> rejected) {
    std::string text = "Aufruf: ";
    text.append(program).append(" [--self-test] [--show-headlines]\n");
    text.append("       ").append(program).append(" --help | --version\n");
    if (rejected) {
        text.append("Unbekanntes Argument: ").append(*rejected).append("\n");
    }
    text.append("\nOhne Option läuft das Programm im Infobereich und meldet, was auf Tevlo News neu ist.\n\n");
    text.append("  --self-test       prüft Einstellungen, Verbindung und Auswertung einmal in der Konsole\n");
    text.append("  --show-headlines  öffnet nach dem Start das Fenster \"Alles Neue\"\n");
    text.append("  --help            zeigt diese Hilfe\n");
    text.append("  --version         zeigt Name und Version des Programms\n");
    return text;
}

std::string version_text() {
    std::string text(APP_NAME);
    text.append(" ").append(APP_VERSION).append("\n");
    return text;
}

}  // namespace tevlo::core
