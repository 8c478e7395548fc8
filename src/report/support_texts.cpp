/*
 * Builds the texts support and the user read: diagnostics, checksums with the scan log, and the
 * program's log. diagnostics_text only formats the facts it is given, while the other functions
 * read files themselves. They turn the missing or unreadable files they meet into German wording
 * inside the text, so one such file does not cost the reader the rest. The checksum loop watches a
 * stop token, as it may have large files to read.
 */
#include "report/support_texts.h"

#include "core/app_metadata.h"
#include "core/read_error_text.h"
#include "text/text.h"
#include "platform/atomic_file.h"
#include "platform/known_folders.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

namespace tevlo::report {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t CHECKSUM_BLOCK_BYTES = 1024 * 1024;
constexpr std::size_t SCAN_LOG_LINES = 18;
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

std::string or_else(const std::string& value, std::string_view fallback) {
    return value.empty() ? std::string(fallback) : value;
}

std::string yes_no(bool value) { return value ? "ja" : "nein"; }

// The separator is added once there is text before it, so empty items at the front leave no trace:
// "", "a", "b" with ", " gives "a, b".
std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (const std::string& item : items) {
        text.append(text.empty() ? "" : separator).append(item);
    }
    return text;
}

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Takes an errno value, which the generic category maps to the matching error code.
std::string unreadable_checksum(int error) {
    return "(nicht lesbar: " + core::read_error_text(std::error_code(error, std::generic_category())) + ")";
}

// The whole file; a file that vanished reads as empty.
std::string read_bytes(const fs::path& file) { return platform::read_whole_file(file).value_or(std::string()); }

}  // namespace

std::string diagnostics_text(const DiagnosticsFacts& facts) {
    const auto path = [](const fs::path& file) { return platform::path_to_utf8(file); };
    std::string text = "Diagnose / Reparatur\n\n";
    text += "Programm: " + std::string(core::APP_NAME) + "\n";
    text += "Version: " + std::string(core::APP_VERSION) + "\n";
    text += "Programmdatei: " + path(facts.program_file) + "\n";
    text += "Datenordner: " + path(facts.data_dir) + "\n";
    text += "Protokolldatei: " + path(facts.log_file) + "\n";
    text += "Archivdatei: " + path(facts.archive_file) + "\n";
    text += "\nAutostart:\n";
    text += "- Einstellung in der App: " + std::string(facts.autostart_enabled ? "aktiv" : "inaktiv") + "\n";
    text += "- Erwarteter Run-Befehl: " + facts.autostart.command + "\n";
    text += "- Startup-Ordner-Link: " + path(facts.autostart.startup_entry) + "\n";
    text += "- Startup-Ordner-Link vorhanden: " + yes_no(facts.autostart.startup_entry_exists) + "\n";
    text += "- Startup-Ordner-Link startet: " + startup_entry_command_text(facts.autostart) + "\n";
    text += "- Startmenü-Link vorhanden: " + yes_no(facts.autostart.installed_entry_exists) + "\n";
    text += "\nLetzte Laufzeitdaten:\n";
    text += "- Letzter Nachrichtenabruf: " + or_else(facts.last_check_iso, "noch keiner") + "\n";
    text += "- Letzte Update-Prüfung: " + or_else(facts.last_update_check_iso, "noch keine") + "\n";
    text += "- Letzte gemeldete Online-Version: " + or_else(facts.last_notice_version, "keine") + "\n";
    text += "- Aktive Ressorts: " + or_else(joined(facts.active_topics, ", "), "keine") + "\n";
    text += "- Gespeicherte Einträge: " + std::to_string(facts.stored_entries) + "\n";
    text += "\nRegistry-Auszug:\n";
    // The snapshot brings its own line feeds; trimming it and adding one makes the text end with
    // exactly one.
    text += text::trim(facts.registry_snapshot) + "\n";
    return text;
}

// Returns the digest as 64 upper-case hex digits, or a note in brackets when there is no file or
// it cannot be read.
std::string sha256_text_for_path(const fs::path& path, const std::stop_token& stop) {
    std::error_code error;
    // The form with an error code does not throw. A folder, or a path that cannot be examined,
    // also counts as not there.
    if (!fs::is_regular_file(path, error)) {
        return "(Datei nicht vorhanden)";
    }
    std::ifstream in(path, std::ios::binary);
    const std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!in || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return unreadable_checksum(errno);
    }
    std::vector<char> block(CHECKSUM_BLOCK_BYTES);
    // The stop token is checked between blocks, so at most the block in progress is still read
    // after a request.
    while (in && !stop.stop_requested()) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        // gcount holds what the last read really delivered. A file of 2.5 MiB gives two full
        // blocks and half a one; hashing the whole buffer each time would add stale bytes from the
        // block before. An empty file passes once with 0 bytes.
        EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end sets the fail and eof bits, never bad, so this singles out a real read
    // error.
    if (in.bad()) {
        return unreadable_checksum(errno);
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &length);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", digest[i]);
        hex += digits;
    }
    return hex;
}

// The last 18 lines of the log, without white space at either end. A file with nothing else in it
// gives "(leer)", as does one that vanishes between the check and the read.
std::string scan_log_excerpt(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) {
        return "(kein lokales VirusTotal-Protokoll gefunden)";
    }
    std::string text;
    try {
        text = text::valid_utf8(read_bytes(file));
    } catch (const std::system_error& failure) {
        return "Nicht lesbar: " + core::read_error_text(failure.code());
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // With 20 lines this is 2, so the third line is the first one shown. The comparison comes
    // before the subtraction because the sizes are unsigned and a short log would wrap round to a
    // huge index.
    const std::size_t first = lines.size() > SCAN_LOG_LINES ? lines.size() - SCAN_LOG_LINES : 0;
    const std::string excerpt =
        text::trim(joined(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end()), "\n"));
    return excerpt.empty() ? "(leer)" : excerpt;
}

std::string security_report_text(const fs::path& program_file, const fs::path& resource_root,
                                 const std::stop_token& stop) {
    const fs::path release = resource_root / "release";
    // The order here is the order in the text. Each file is listed with its path even when it does
    // not exist; the checksum line then says so.
    const std::array<std::pair<std::string_view, fs::path>, 4> files = {{
        {"Aktuell laufende Programmdatei", program_file},
        {"Release-Setup", release / "website" / "downloads" / "Tevlo-News-Watcher-Setup.exe"},
        {"Portable-ZIP", release / "website" / "downloads" / "Tevlo-News-Watcher-Portable.zip"},
        {"Standalone-EXE", release / "standalone" / "Tevlo News Watcher" / "Tevlo News Watcher.exe"},
    }};
    std::string text = "Sicherheit / Prüfsummen\n\nDiese Seite zeigt lokale Prüfsummen. Sie ersetzt keine Signatur, "
                       "hilft aber beim Vergleich von Dateien.\n\n";
    for (const auto& [label, file] : files) {
        text += std::string(label) + "\nPfad: " + platform::path_to_utf8(file) +
                "\nSHA-256: " + sha256_text_for_path(file, stop) + "\n\n";
    }
    text += "VirusTotal-Protokoll:\n" + scan_log_excerpt(resource_root / "internal" / "virustotal-release-log.md") + "\n";
    text += "\nHinweis:\n"
            "- Nicht signierte kostenlose Windows-Programme können bei einzelnen Virenscannern auffallen.\n"
            "- Die Prüfsumme zeigt, ob eine Datei exakt mit dem geprüften Stand übereinstimmt.\n";
    return text;
}

std::string log_window_text(const fs::path& log_file) {
    std::error_code error;
    // Only a check that succeeded and found nothing means there is no log yet. If the check itself
    // failed, the read below is tried, so that the user is told the reason.
    if (!fs::exists(log_file, error) && !error) {
        return "Noch keine Protokolldatei vorhanden.";
    }
    try {
        std::string text = text::valid_utf8(read_bytes(log_file));
        // A byte order mark is valid UTF-8 and would otherwise stand as an invisible character at
        // the start of the window's text.
        if (std::string_view(text).starts_with(UTF8_BOM)) {
            text.erase(0, UTF8_BOM.size());
        }
        return text;
    } catch (const std::system_error& failure) {
        return "Das Protokoll konnte nicht gelesen werden.\n\nGrund: " + core::read_error_text(failure.code());
    }
}

}  // namespace tevlo::report
