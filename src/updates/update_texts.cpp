/*
 * Puts together the German texts of the update centre and the update notice from values the caller
 * passes in; only the app's own version comes from the build's metadata. Three facts that may be
 * empty get a fallback phrase, while the page address is inserted as it is.
 */
#include "updates/update_texts.h"

#include "core/app_metadata.h"

namespace tevlo::updates {
namespace {

std::string or_else(const std::string& value, std::string_view fallback) {
    return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string update_center_status_text(const UpdateCenterFacts& facts, std::string_view extra) {
    std::string text;
    // The blank line belongs to the extra text: "X" gives "X", an empty line, then the five lines;
    // without it the text starts at the app version.
    if (!extra.empty()) {
        text.append(extra).append("\n\n");
    }
    text.append("Aktuelle App-Version: ").append(core::APP_VERSION).append("\n");
    text.append("Neueste lokal bekannte Version: ").append(or_else(facts.local_latest, "lokal unbekannt")).append("\n");
    text.append("Letzte Online-Prüfung: ").append(or_else(facts.last_check_iso, "noch keine")).append("\n");
    text.append("Zuletzt gemeldete Online-Version: ").append(or_else(facts.last_notice_version, "keine")).append("\n");
    text.append("Versionsseite: ").append(facts.versions_page_url);
    return text;
}

std::string update_notice_text(std::string_view remote_version, std::string_view versions_page_url) {
    return std::string("Auf der Webseite ist eine neuere Version verfügbar: ")
        .append(remote_version)
        .append("\n\nZur Versionsübersicht:\n")
        .append(versions_page_url)
        .append("\n\nSoll die Versionsseite jetzt geöffnet werden?");
}

}  // namespace tevlo::updates
