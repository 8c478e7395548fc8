/*
 * Composes the wording of the support mail and packs it into the forms mail programs take: a
 * mailto link or a compose argument. The functions only build strings and share no state. The
 * texts use bare line feeds, and compose_argument turns them into CR LF.
 */
#include "report/support_mail.h"

#include "core/app_metadata.h"
#include "text/text.h"
#include "platform/known_folders.h"

#include <algorithm>

namespace tevlo::report {
namespace {

// The search goes on behind the inserted text, because that may contain what is sought. In "a%0Ab"
// the match at 1 becomes "%0D%0A" and the search resumes at 7, on the "b"; resuming at 1 would
// never end. An empty from is not allowed.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

std::string support_mail_subject() { return "Fehlerbericht " + std::string(core::APP_NAME); }

std::string support_mail_body_text() {
    return "Guten Tag,\n"
           "\n"
           "im Anhang befindet sich der automatisch erstellte Fehlerbericht.\n"
           "Bitte schildern Sie kurz, was passiert ist.\n"
           "\n"
           "Hinweis: In der E-Mail können persönliche Daten enthalten sein.\n"
           "Im Zweifel können Sie den Inhalt vorher ansehen; es handelt sich um reinen Text.\n";
}

std::string mailto_body_text(const std::filesystem::path& zip_path) {
    return "Bitte die erzeugte ZIP-Datei anhängen:\n" + platform::path_to_utf8(zip_path) +
           "\n\nKurze Fehlerbeschreibung:\n\n"
           "Hinweis: In der E-Mail können persönliche Daten enthalten sein. Im Zweifel können Sie den Inhalt "
           "vorher ansehen; es handelt sich um reinen Text.";
}

std::string file_uri(const std::filesystem::path& path) {
    const std::filesystem::path full = std::filesystem::absolute(path);
    std::string rest = platform::path_to_utf8(full.relative_path());
    std::ranges::replace(rest, '\\', '/');
    // The drive of a Windows path stays as it is: file:///C:/...
    const std::string drive = platform::path_to_utf8(full.root_name());
    return "file:///" + drive + (drive.empty() ? "" : "/") + text::percent_encode(rest, "/");
}

std::string mailto_link(std::string_view address, std::string_view subject, std::string_view body) {
    std::string link = "mailto:" + std::string(address);
    std::string query;
    if (!subject.empty()) {
        query += "subject=" + text::percent_encode(subject, "/");
    }
    if (!body.empty()) {
        // The "&" appears only behind a subject, so a body alone starts right after the "?".
        query += (query.empty() ? "" : "&") + std::string("body=") + text::percent_encode(body, "/");
    }
    return query.empty() ? link : link + "?" + query;
}

std::string compose_argument(std::string_view to, std::string_view subject, std::string_view body,
                             const std::filesystem::path& attachment) {
    std::string plain(body);
    // An apostrophe in the body would end its quoted value early. Carriage returns go so that
    // "\r\n" and "\n" both end up as a single "%0D%0A".
    std::erase(plain, '\'');
    std::erase(plain, '\r');
    const std::string encoded_body = replace_all(text::percent_encode(plain), "%0A", "%0D%0A");
    return "to='" + std::string(to) + "',subject='" + std::string(subject) + "',body='" + encoded_body +
           "',attachment='" + file_uri(attachment) + "'";
}

}  // namespace tevlo::report
