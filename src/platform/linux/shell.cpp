#include "platform/shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace tevlo::platform {

namespace {

// Owns the spawn attributes so every way out destroys them.
class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_{};
};

// Starts the program with the argument list as it is; no shell in between.
bool spawn(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // The child would keep the calling thread's blocked signals, and signals
    // this program ignores stay ignored across exec: the browser must not keep
    // either. Handled signals fall back to their default on exec by themselves.
    SpawnAttributes attributes;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        sigaddset(&defaults, signal_number);
    }
    posix_spawnattr_setsigmask(attributes.get(), &none);
    posix_spawnattr_setsigdefault(attributes.get(), &defaults);
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, attributes.get(), argv.data(), environ) != 0) {
        return false;
    }
    // xdg-open may run as long as the browser does; the caller is the
    // interface thread, so the child is reaped elsewhere.
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child still runs and stays a zombie until
        // this program ends.
    }
    return true;
}

class LinuxShell final : public Shell {
public:
    bool open_url(const std::string& url) override { return spawn("xdg-open", {url}); }

    bool open_file(const std::filesystem::path& file) override { return spawn("xdg-open", {file.string()}); }

    bool start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) override {
        return spawn(program.string(), arguments);
    }

    bool compose_mail(const MailDraft& draft) override {
        std::vector<std::string> arguments = {"--subject", draft.subject, "--body", draft.body};
        if (!draft.attachment.empty()) {
            arguments.insert(arguments.end(), {"--attach", draft.attachment.string()});
        }
        if (!draft.to.empty()) {
            arguments.push_back(draft.to);
        }
        return spawn("xdg-email", arguments);
    }
};

}  // namespace

std::unique_ptr<Shell> open_system_shell() { return std::make_unique<LinuxShell>(); }

}  // namespace tevlo::platform
