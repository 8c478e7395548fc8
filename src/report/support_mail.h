#pragma once

// The texts and addresses of the support mail: its body, the mailto link, the
// compose argument of a mail program's command line.

#include <filesystem>
#include <string>
#include <string_view>

namespace tevlo::report {

// "Fehlerbericht Tevlo News Watcher"
std::string support_mail_subject();
// Seven lines and a final line feed.
std::string support_mail_body_text();
// The body of a mailto link, which cannot carry the file: where to find it.
std::string mailto_body_text(const std::filesystem::path& zip_path);

// file:///home/... or file:///C:/Users/...: the path with forward slashes,
// percent-encoded as UTF-8 but for the slashes and the drive.
std::string file_uri(const std::filesystem::path& path);

// "mailto:" and the address, then "?subject=...&body=..." for what is given.
std::string mailto_link(std::string_view address, std::string_view subject = {}, std::string_view body = {});

// The one argument after "-compose": to, subject, body and attachment, each in
// apostrophes, none of which the values contain any more.
std::string compose_argument(std::string_view to, std::string_view subject, std::string_view body,
                             const std::filesystem::path& attachment);

}  // namespace tevlo::report
