#pragma once

// The ways a support mail reaches the user's mail program, tried in order
// until one opens it: the draft file, Thunderbird's compose call, the mail
// program's compose call, a mailto link.

#include "platform/shell.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tevlo::report {

// On Windows the mail system's own call; elsewhere the desktop's mail helper.
#ifdef _WIN32
inline constexpr std::string_view COMPOSE_ROUTE = "mapi";
#else
inline constexpr std::string_view COMPOSE_ROUTE = "xdg-email";
#endif
// What the log names when no route opened a mail program.
inline constexpr std::string_view MANUAL_ROUTE = "manuell";

// The mail to the support address: its draft file and the report it carries.
struct SupportMail {
    std::string to;
    std::filesystem::path draft;
    std::filesystem::path attachment;
};

bool _open_email_draft(platform::Shell& shell, const std::filesystem::path& draft_path);
std::optional<std::filesystem::path> _find_thunderbird_executable(platform::Shell& shell);
bool _open_support_mail_with_thunderbird(platform::Shell& shell, std::string_view to,
                                         const std::filesystem::path& attachment_path);
bool _send_support_mail_with_attachment(platform::Shell& shell, std::string_view to,
                                        const std::filesystem::path& attachment_path);
bool _open_mailto(platform::Shell& shell, const std::string& address, const std::string& subject = {},
                  const std::string& body = {});
bool _open_support_mail_fallback(platform::Shell& shell, std::string_view to,
                                 const std::filesystem::path& attachment_path);

// The name of the first route that opened a mail program, else MANUAL_ROUTE.
std::string open_support_mail(platform::Shell& shell, const SupportMail& mail);

}  // namespace tevlo::report
