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

// Everything but the unreserved characters of RFC 3986 and `keep`.
void append_encoded(std::string& out, std::string_view text, std::string_view keep = {}) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    for (const char c : text) {
        const unsigned byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || std::string_view("-._~").find(c) != std::string_view::npos ||
                           keep.find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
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

std::string mailto_address(const std::string& to, const std::string& subject, const std::string& body) {
    std::string address = "mailto:";
    append_encoded(address, to, "@");
    address += "?subject=";
    append_encoded(address, subject);
    address += "&body=";
    std::string body_lines;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\n' && (i == 0 || body[i - 1] != '\r')) {
            body_lines += '\r';
        }
        body_lines += body[i];
    }
    append_encoded(address, body_lines);
    return address;
}

}  // namespace tevlo::platform::win
