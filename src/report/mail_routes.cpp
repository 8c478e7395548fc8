/*
 * Hands a support mail to the user's desktop by trying one route after another until one reports
 * success. open_support_mail sets up the routes as closures and runs them in order; each helper
 * turns the recipient or file paths it needs into a call on the shell and passes the bool back. No
 * state is kept between calls, and the caller learns only the name of the route that worked.
 */
#include "report/mail_routes.h"

#include "report/support_mail.h"

#include <array>
#include <functional>
#include <utility>

namespace tevlo::report {

bool _open_email_draft(platform::Shell& shell, const std::filesystem::path& draft_path) {
    return shell.open_file(draft_path);
}

std::optional<std::filesystem::path> _find_thunderbird_executable(platform::Shell& shell) {
    return shell.find_thunderbird();
}

bool _open_support_mail_with_thunderbird(platform::Shell& shell, std::string_view to,
                                         const std::filesystem::path& attachment_path) {
    const std::optional<std::filesystem::path> program = _find_thunderbird_executable(shell);
    // Not finding the program counts as a failed route, so the loop in open_support_mail moves on
    // to the next one.
    if (!program) {
        return false;
    }
    return shell.start_program(*program, {"-compose", compose_argument(to, support_mail_subject(),
                                                                       support_mail_body_text(), attachment_path)});
}

bool _send_support_mail_with_attachment(platform::Shell& shell, std::string_view to,
                                        const std::filesystem::path& attachment_path) {
    return shell.compose_mail({.to = std::string(to),
                               .subject = support_mail_subject(),
                               .body = support_mail_body_text(),
                               .attachment = attachment_path});
}

bool _open_mailto(platform::Shell& shell, const std::string& address, const std::string& subject,
                  const std::string& body) {
    return shell.open_link(mailto_link(address, subject, body));
}

bool _open_support_mail_fallback(platform::Shell& shell, std::string_view to,
                                 const std::filesystem::path& attachment_path) {
    return _open_mailto(shell, std::string(to), support_mail_subject(), mailto_body_text(attachment_path));
}

std::string open_support_mail(platform::Shell& shell, const SupportMail& mail) {
    // Building the table runs nothing. The closures hold shell and mail by reference, which is
    // sound because they are called and destroyed inside this function. A further route needs the
    // array size raised as well.
    const std::array<std::pair<std::string_view, std::function<bool()>>, 4> routes = {{
        {"eml", [&] { return _open_email_draft(shell, mail.draft); }},
        {"thunderbird", [&] { return _open_support_mail_with_thunderbird(shell, mail.to, mail.attachment); }},
        {COMPOSE_ROUTE, [&] { return _send_support_mail_with_attachment(shell, mail.to, mail.attachment); }},
        {"mailto", [&] { return _open_support_mail_fallback(shell, mail.to, mail.attachment); }},
    }};
    for (const auto& [name, open] : routes) {
        if (open()) {
            return std::string(name);
        }
    }
    return std::string(MANUAL_ROUTE);
}

}  // namespace tevlo::report
