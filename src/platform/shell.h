#pragma once

#include <filesystem>
#include <memory>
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

// Hands addresses, files and mails to the desktop's programs. Every call
// returns once the program has started and never waits for it to end, so the
// interface thread may call them. True means the program started, not that it
// went on to succeed.
class Shell {
public:
    virtual ~Shell() = default;
    // The default browser. Callers pass http and https addresses only.
    virtual bool open_url(const std::string& url) = 0;
    // The program the desktop associates with the file.
    virtual bool open_file(const std::filesystem::path& file) = 0;
    // Each argument reaches the program as it is; no command interpreter reads
    // them. A program without a folder is looked up on the search path.
    virtual bool start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) = 0;
    // The user's mail program with a new mail filled in from the draft.
    virtual bool compose_mail(const MailDraft& draft) = 0;
};

// Windows: the shell's file associations and CreateProcessW; the mail goes
// through a mailto: address, which cannot carry the attachment.
// Linux: xdg-open and xdg-email.
std::unique_ptr<Shell> open_system_shell();

}  // namespace tevlo::platform
