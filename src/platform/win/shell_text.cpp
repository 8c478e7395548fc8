#include "platform/win/shell_text.h"

#include <string_view>

namespace tevlo::platform::win {

namespace {

// Backslashes count only before a quote: 2n of them there stand for n, and
// 2n+1 for n and a literal quote.
void append_argument(std::string& line, const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += argument;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    // The closing quote follows them.
    line.append(2 * backslashes, '\\');
    line += '"';
}

}  // namespace

std::string command_line(const std::string& program, const std::vector<std::string>& arguments) {
    // The program name is read up to the next quote, without backslash rules;
    // file names cannot hold quotes.
    std::string line = '"' + program + '"';
    for (const std::string& argument : arguments) {
        line += ' ';
        append_argument(line, argument);
    }
    return line;
}

std::string crlf_lines(const std::string& text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            lines += '\r';
        }
        lines += text[i];
    }
    return lines;
}

}  // namespace tevlo::platform::win
