#include "platform/shell.h"

#include "platform/known_folders.h"

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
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

// What became of a started program: its exit status once it ended.
struct ChildEnd {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<int> status;
};

// Starts the program with the argument list as it is; no shell in between.
// Returns how it ends, or null when it could not be started.
std::shared_ptr<ChildEnd> spawn_watched(const std::string& program, const std::vector<std::string>& arguments) {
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
        return nullptr;
    }
    // xdg-open may run as long as the browser does; the caller is the
    // interface thread, so the child is reaped elsewhere.
    auto end = std::make_shared<ChildEnd>();
    try {
        std::thread([pid, end] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            const std::lock_guard lock(end->mutex);
            end->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            end->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child still runs and stays a zombie until
        // this program ends.
    }
    return end;
}

bool spawn(const std::string& program, const std::vector<std::string>& arguments) {
    return spawn_watched(program, arguments) != nullptr;
}

// The program's exit status if it ends within `grace`.
std::optional<int> status_within(ChildEnd& end, std::chrono::milliseconds grace) {
    std::unique_lock lock(end.mutex);
    end.ended.wait_for(lock, grace, [&] { return end.status.has_value(); });
    return end.status;
}

// The desktop's default application for the address, as GIO finds it from the
// desktop's own associations; false when there is none or it did not start.
bool launch_default_for_uri(const std::string& uri) {
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    return launched != FALSE;
}

template <typename T>
using GPtr = std::unique_ptr<T, void (*)(gpointer)>;

// The types the program's desktop entry lists under MimeType=.
bool declares_type(GAppInfo* program, const char* type) {
    const char** declared = g_app_info_get_supported_types(program);
    for (; declared != nullptr && *declared != nullptr; ++declared) {
        if (g_content_type_equals(*declared, type)) {
            return true;
        }
    }
    return false;
}

std::optional<std::filesystem::path> find_on_path(const std::string& name) {
    std::istringstream folders(env_text("PATH"));
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

class LinuxShell final : public Shell {
public:
    explicit LinuxShell(std::chrono::milliseconds mail_program_grace) : mail_program_grace_(mail_program_grace) {}

    bool open_url(const std::string& url) override { return spawn("xdg-open", {url}); }

    // GIO's default for a type falls back to the programs of the types it
    // derives from: a mail draft (message/rfc822, a kind of text/plain) would
    // open as raw MIME in the text editor and count as taken. Only a program
    // whose desktop entry names the file's own type is started.
    bool open_file(const std::filesystem::path& file) override {
        const GPtr<GFile> handle(g_file_new_for_path(file.c_str()), g_object_unref);
        const GPtr<GFileInfo> info(g_file_query_info(handle.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                     G_FILE_QUERY_INFO_NONE, nullptr, nullptr),
                                   g_object_unref);
        const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
        if (type == nullptr) {
            return false;
        }
        const GPtr<GAppInfo> program(g_app_info_get_default_for_type(type, FALSE), g_object_unref);
        if (!program || !declares_type(program.get(), type)) {
            return false;
        }
        GList files{.data = handle.get(), .next = nullptr, .prev = nullptr};
        GError* error = nullptr;
        const gboolean launched = g_app_info_launch(program.get(), &files, nullptr, &error);
        if (error != nullptr) {
            g_error_free(error);
        }
        return launched != FALSE;
    }

    bool open_link(const std::string& link) override { return launch_default_for_uri(link); }

    bool start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) override {
        return spawn(program.string(), arguments);
    }

    std::optional<std::filesystem::path> find_thunderbird() override { return find_on_path("thunderbird"); }

    // xdg-email ends with 0 once a mail program took the mail and with an
    // error when it found none; one that still runs after the grace period
    // runs the mail program itself.
    bool compose_mail(const MailDraft& draft) override {
        std::vector<std::string> arguments = {"--subject", draft.subject, "--body", draft.body};
        if (!draft.attachment.empty()) {
            arguments.insert(arguments.end(), {"--attach", draft.attachment.string()});
        }
        if (!draft.to.empty()) {
            arguments.push_back(draft.to);
        }
        const std::shared_ptr<ChildEnd> end = spawn_watched("xdg-email", arguments);
        if (!end) {
            return false;
        }
        const std::optional<int> status = status_within(*end, mail_program_grace_);
        return !status || *status == 0;
    }

private:
    std::chrono::milliseconds mail_program_grace_;
};

}  // namespace

std::unique_ptr<Shell> open_system_shell(std::chrono::milliseconds mail_program_grace) {
    return std::make_unique<LinuxShell>(mail_program_grace);
}

}  // namespace tevlo::platform
