/*
 * Builds a plain text from the autostart facts it is handed and from registry values under HKCU.
 * registry_snapshot_text writes the facts first and then calls section once per key; section reads
 * the hive and has value_text turn each value into a "name = value" line. A missing key or value
 * becomes words in the text, so one gap does not stop the rest.
 */
#include "report/registry_snapshot.h"

#include "core/app_metadata.h"
#include "text/dates.h"
#include "text/text.h"
#include "platform/known_folders.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace tevlo::report {
namespace {

// Two upper-case hex digits per byte with a space between: 2, 0, 255 gives "02 00 FF". An empty
// value gives an empty text.
std::string hex_bytes(const platform::RegBinary& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text.append(text.empty() ? "" : " ").append(digits);
    }
    return text;
}

// The type picks which alternative is read from the variant, so the two must agree; std::get
// throws std::bad_variant_access when they do not.
std::string value_text(const platform::RegValue& value) {
    switch (value.type()) {
    case platform::RegType::Dword: return std::to_string(std::get<std::uint32_t>(value.data));
    case platform::RegType::Sz: return std::get<std::string>(value.data);
    case platform::RegType::Binary: return hex_bytes(std::get<platform::RegBinary>(value.data));
    }
    return {};
}

// One key's title line and value lines, sorted by name in lower case. With
// `only`, just that value, shown as not set when the key lacks it.
std::string section(platform::RegistryHive& hive, std::string_view title, const std::string& key,
                    const std::optional<std::string>& only) {
    std::string text = "\n" + std::string(title) + ": HKCU\\" + key + "\n";
    // Asked before any value is read, so that a missing key and a value missing from an existing
    // key read differently.
    if (!hive.key_exists(key)) {
        return text + "(Schluessel nicht vorhanden)\n";
    }
    std::vector<std::pair<std::string, std::string>> lines;
    if (only) {
        const std::optional<platform::RegValue> value = hive.read_value(key, *only);
        lines.emplace_back(*only, value ? value_text(*value) : "(nicht gesetzt)");
    } else {
        for (const auto& [name, value] : hive.enumerate_values(key)) {
            lines.emplace_back(name, value_text(value));
        }
    }
    // Lower case puts "beta" before "Zoom", which plain byte order would reverse. Names that
    // differ only in case keep the order the hive gave them.
    std::ranges::stable_sort(lines, {}, [](const auto& line) { return text::ascii_lowercase(line.first); });
    for (const auto& [name, value] : lines) {
        text += name + " = " + value + "\n";
    }
    return text;
}

std::string yes_no(bool value) { return value ? "True" : "False"; }

}  // namespace

// The flag decides first: without an entry, a command left in the facts is ignored. An empty
// command is passed on as it is; only an absent one counts as unreadable.
std::string startup_entry_command_text(const AutostartFacts& autostart) {
    if (!autostart.startup_entry_exists) {
        return "(kein Eintrag)";
    }
    return autostart.startup_entry_command.value_or("(nicht lesbar)");
}

std::string registry_snapshot_text(platform::RegistryHive& hive, const AutostartFacts& autostart,
                                   std::chrono::local_seconds now) {
    using namespace std::string_literals;
    std::string text;
    text += "Programm: "s + std::string(core::APP_NAME) + "\n";
    text += "Version: "s + std::string(core::APP_VERSION) + "\n";
    text += "Zeitpunkt: " + text::format_display_second(now) + "\n";
    text += "Autostart-Befehl: " + autostart.command + "\n";
    text += "Autostart-Startup-Ordner: " + platform::path_to_utf8(autostart.startup_entry) + "\n";
    text += "Autostart-Startup-Ordner vorhanden: " + yes_no(autostart.startup_entry_exists) + "\n";
    text += "Autostart-Startup-Ordner startet: " + startup_entry_command_text(autostart) + "\n";
    text += "Startmenue-Verknuepfung: " + platform::path_to_utf8(autostart.installed_entry) + "\n";
    text += "Startmenue-Verknuepfung vorhanden: " + yes_no(autostart.installed_entry_exists) + "\n";
    const std::string autostart_name(core::AUTOSTART_VALUE_NAME);
    // Without a value name the whole key is listed. The three calls after it name one value each,
    // so whatever else those keys hold stays out of the text.
    text += section(hive, "Programmeinstellungen", std::string(core::REGISTRY_APP_KEY), std::nullopt);
    text += section(hive, "Windows-Run-Autostart", std::string(core::REGISTRY_RUN_KEY), autostart_name);
    text += section(hive, "Windows-StartupApproved", std::string(core::REGISTRY_STARTUP_APPROVED_RUN_KEY),
                    autostart_name);
    text += section(hive, "Windows-StartupApproved-Startup-Ordner",
                    std::string(core::REGISTRY_STARTUP_APPROVED_STARTUP_FOLDER_KEY),
                    std::string(core::AUTOSTART_STARTUP_SHORTCUT_NAME));
    return text;
}

}  // namespace tevlo::report
