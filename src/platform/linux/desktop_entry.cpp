#include "platform/linux/desktop_entry.h"

#include <glib.h>

#include <memory>

namespace tevlo::platform {

namespace {

// The value of a string key that reads as `text`.
std::string desktop_string_value(const std::string& text) {
    std::string value;
    for (const char c : text) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        default: value += c;
        }
    }
    return value;
}

}  // namespace

std::string desktop_exec_value(const std::string& program) {
    // Inside a quoted argument " ` $ \ take a backslash and a % would start a
    // field code.
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    quoted += '"';
    // The value is a string, read with its own escapes undone first.
    return desktop_string_value(quoted);
}

std::string own_desktop_entry(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tevlo News Watcher\n"
           "Comment=Meldet neue Nachrichten, Kommentare und Service-Einträge von Tevlo News\n"
           "TryExec=" +
           desktop_string_value(program) +
           "\n"
           "Exec=" +
           desktop_exec_value(program) +
           "\n"
           "Terminal=false\n"
           "StartupNotify=false\n";
}

std::optional<std::string> desktop_entry_exec(const std::filesystem::path& entry) {
    const std::unique_ptr<GKeyFile, void (*)(GKeyFile*)> file(g_key_file_new(), g_key_file_free);
    if (!g_key_file_load_from_file(file.get(), entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        return std::nullopt;
    }
    const std::unique_ptr<gchar, void (*)(gpointer)> exec(
        g_key_file_get_string(file.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr), g_free);
    if (!exec) {
        return std::nullopt;
    }
    return std::string(exec.get());
}

}  // namespace tevlo::platform
