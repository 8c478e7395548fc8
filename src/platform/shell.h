#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tevlo::platform {

// A mail that the user's mail program opens for editing; nothing is sent.
struct MailDraft {
    std::string to;
    std::string subject;
    std::string body;
    // Empty for none.
    std::filesystem::path attachment;
};

// Hands addresses, files and mails to the desktop's programs. No call waits
// for the program it started to end. Where a call answers true only when it
// saw a program start, it says so; a call that cannot tell answers false.
class Shell {
public:
    virtual ~Shell() = default;
    // The default browser; true when the opener started. Callers pass http
    // and https addresses only.
    virtual bool open_url(const std::string& url) = 0;
    // The program the desktop associates with the file's own type; true only
    // when the desktop reported that it started one. A program the desktop
    // would take only because the type is a kind of another (a mail is also
    // text) is not started.
    virtual bool open_file(const std::filesystem::path& file) = 0;
    // The program the desktop associates with the link's scheme (mailto:);
    // true only when the desktop reported that it started one.
    virtual bool open_link(const std::string& link) = 0;
    // Each argument reaches the program as it is; no command interpreter reads
    // them. A program without a folder is looked up on the search path. True
    // when the program started.
    virtual bool start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) = 0;
    // The Thunderbird mail program, when this machine has one.
    virtual std::optional<std::filesystem::path> find_thunderbird() = 0;
    // The user's mail program with a new mail filled in from the draft, the
    // attachment included; true only when the mail program was seen to take it.
    virtual bool compose_mail(const MailDraft& draft) = 0;
};

// Windows: the shell's file associations, CreateProcessW, and Simple MAPI for
// the mail, which blocks until the user leaves the compose window.
// Linux: xdg-open for web addresses; GIO's default applications for files
// (only one whose desktop entry names the file's type) and links; xdg-email
// for the mail, which gets `mail_program_grace` to end with its verdict: one
// still running by then runs the mail program itself.
std::unique_ptr<Shell> open_system_shell(std::chrono::milliseconds mail_program_grace = std::chrono::seconds(3));

}  // namespace tevlo::platform
