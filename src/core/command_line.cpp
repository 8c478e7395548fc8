#include "core/command_line.h"

namespace tevlo::app {

CommandLineOptions parse_command_line(const std::vector<std::string>& arguments) {
    CommandLineOptions options;
    for (const std::string& argument : arguments) {
        if (argument == "--self-test") {
            options.self_test = true;
        } else if (argument == "--show-headlines") {
            options.show_headlines = true;
        } else {
            options.rejected = argument;
            break;
        }
    }
    return options;
}

std::string usage_text(std::string_view program, std::string_view rejected) {
    std::string text = "Aufruf: ";
    text.append(program).append(" [--self-test] [--show-headlines]\n");
    text.append("Unbekanntes Argument: ").append(rejected).append("\n\n");
    text.append("  --self-test       prüft Einstellungen, Verbindung und Auswertung einmal in der Konsole\n");
    text.append("  --show-headlines  öffnet nach dem Start das Fenster \"Alles Neue\"\n");
    return text;
}

}  // namespace tevlo::app
