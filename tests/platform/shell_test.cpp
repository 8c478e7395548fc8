#include "platform/shell.h"

#include "platform/fork_pipe.h"
#include "support/temp_home.h"
#include "support/text_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tevlo::platform {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Polls for what a started program leaves behind; a program never waited for
// gives no other sign.
template <typename Condition>
bool eventually(Condition condition) {
    // The condition is tried before the clock, so one that already holds costs no wait. One that
    // stays false gives up after about ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A folder first on PATH with stand-ins for the desktop's programs. Each
// stand-in writes its arguments, NUL-separated, to <name>.args in the home
// folder; the file appears whole, so a poll never sees half of it.
class ShellTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so `shell` is opened with the old PATH still
    // set. It has to look at PATH when it starts a program, not when it is opened.
    ShellTest() : old_path(std::getenv("PATH") ? std::getenv("PATH") : "") {
        fs::create_directories(bin);
        for (const char* name : {"xdg-open", "xdg-email", "recorder", "editor"}) {
            // printf repeats its format for each argument, so "a b" and "c" are recorded as a b
            // NUL c NUL. The quotes around $@ keep blanks and empty arguments.
            write_script(name, records(name, "printf '%s\\0' \"$@\""));
        }
        setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    }
    ~ShellTest() override { setenv("PATH", old_path.c_str(), 1); }

    fs::path record(const std::string& program) const { return home.path() / (program + ".args"); }

    // Script lines that run `command` into the record of `name`.
    std::string records(const std::string& name, const std::string& command) const {
        // mv renames within one folder, so the final name appears in a single step. The
        // redirection follows `command`: in a list joined by semicolons it would cover just the
        // last part, while a whole loop counts as one command.
        const std::string part = "'" + record(name).string() + ".part'";
        return command + " > " + part + "\nmv " + part + " '" + record(name).string() + "'\n";
    }

    void write_script(const std::string& name, const std::string& body) const {
        // The unnamed stream closes at the end of this statement, which matters because Linux
        // refuses to run a file that is still open for writing. An existing script of that name is
        // replaced.
        std::ofstream(bin / name) << "#!/bin/sh\n" << body;
        fs::permissions(bin / name, fs::perms::owner_all);
    }

    // The arguments the stand-in received, once it has run.
    Args received(const std::string& program) const {
        const fs::path file = record(program);
        if (!eventually([&] { return fs::exists(file); })) {
            ADD_FAILURE() << program << " did not run";
            return {};
        }
        const std::string text = testing::read_file(file);
        // With the record gone, the next call waits for a new run instead of reading this one
        // again.
        fs::remove(file);
        Args args;
        std::size_t start = 0;
        // A NUL ends an argument rather than separating two, so a NUL NUL gives "a" and an empty
        // argument, with nothing added after the last NUL.
        for (std::size_t end = text.find('\0'); end != std::string::npos; end = text.find('\0', start)) {
            args.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return args;
    }

    testing::TempHome home;
    const fs::path bin = home.path() / "bin";
    const std::string old_path;
    const std::unique_ptr<Shell> shell = open_system_shell();
};

TEST_F(ShellTest, EveryArgumentArrivesAsItIs) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"blanks", "zwei  Wörter und\tTab"},
        {"quotes", R"(sagt "hallo" und 'tschüss')"},
        {"separator", "a; touch gotcha"},
        {"substitution", "$(touch gotcha) `touch gotcha` $HOME"},
        {"leading dash", "--help"},
        {"glob and backslash", R"(*.txt C:\Temp\ \)"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second argument marks where the text ends: splitting the text would push it back,
        // and dropping the empty one would pull it forward.
        ASSERT_TRUE(shell->start_program("recorder", {c.text, "danach"}));
        EXPECT_EQ(received("recorder"), (Args{c.text, "danach"}));

        ASSERT_TRUE(shell->open_url("https://news.tevlo.example/?q=" + c.text));
        EXPECT_EQ(received("xdg-open"), (Args{"https://news.tevlo.example/?q=" + c.text}));
    }
    EXPECT_FALSE(fs::exists(home.path() / "gotcha"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "gotcha"));
}

TEST_F(ShellTest, ProgramsWithAFolderAreStartedDirectlyAndThunderbirdIsFoundOnThePath) {
    const fs::path folder = home.path() / "Mein Programm";
    fs::create_directories(folder);
    // Once moved out of bin, recorder has to be started by its path. Its record still lands in the
    // home folder, because the script holds that path in full.
    fs::rename(bin / "recorder", folder / "recorder");
    ASSERT_TRUE(shell->start_program(folder / "recorder", {"eins"}));
    EXPECT_EQ(received("recorder"), Args{"eins"});

    EXPECT_EQ(shell->find_thunderbird(), std::nullopt);
    fs::create_directories(home.path() / "nicht-ausfuehrbar");
    std::ofstream(home.path() / "nicht-ausfuehrbar" / "thunderbird") << "#!/bin/sh\n";
    write_script("thunderbird", "exit 0\n");
    // The folder with the file that cannot be run comes first, so the search has to pass over it
    // and go on to bin.
    setenv("PATH", ((home.path() / "nicht-ausfuehrbar").string() + ":" + bin.string()).c_str(), 1);
    EXPECT_EQ(shell->find_thunderbird(), bin / "thunderbird") << "only an executable file counts";
}

// A desktop entry whose program is the stand-in of that name, and the types
// it names; on its desktop it is the chosen program for each of them.
struct DesktopProgram {
    const char* name;
    const char* types;
};
const DesktopProgram text_editor{"editor", "text/plain;"};
const DesktopProgram mailer{"recorder", "message/rfc822;x-scheme-handler/mailto;"};

// GIO reads the desktop's folders once per process, so each desktop gets a
// child process of its own. The child reports 'y' or 'n' per request.
std::string in_desktop(const fs::path& home, const std::vector<DesktopProgram>& programs,
                       const std::function<std::string()>& requests) {
    testing::ForkPipe answer;
    const pid_t child = fork();
    if (child == 0) {
        answer.close_read();
        const fs::path data = home / ("desktop-" + std::to_string(getpid()));
        const fs::path system = home / "system";
        fs::create_directories(data / "applications");
        fs::create_directories(data / "config");
        fs::create_directories(system);
        // The system's type database, but none of the system's applications.
        std::error_code ignored;
        // The children share `system`, so from the second one on the link already exists and this
        // error does not matter.
        fs::create_directory_symlink("/usr/share/mime", system / "mime", ignored);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_DATA_DIRS", system.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (data / "config").c_str(), 1);
        // The user's choices, as a desktop's settings write them.
        std::ofstream choices(data / "config" / "mimeapps.list");
        choices << "[Default Applications]\n";
        for (const DesktopProgram& program : programs) {
            const std::string id = std::string("tevlo-test-") + program.name + ".desktop";
            std::ofstream(data / "applications" / id)
                << "[Desktop Entry]\nType=Application\nName=" << program.name << "\nExec=" << program.name
                << " %u\nMimeType=" << program.types << "\n";
            std::istringstream types(program.types);
            // The last semicolon yields no empty type: the mailer's list gives two lines, the
            // first being message/rfc822=tevlo-test-recorder.desktop.
            for (std::string type; std::getline(types, type, ';');) {
                choices << type << "=" << id << "\n";
            }
        }
        // The requests read this file, so text still held in the stream's buffer has to be written
        // out first.
        choices.close();
        for (const char c : requests()) answer.write_byte(c);
        _exit(0);
    }
    // While the parent holds a write end of its own, the pipe does not end and the loop below
    // would hang. NUL marks that end, so an answer must never be NUL itself.
    answer.close_write();
    std::string answers;
    for (char c = answer.read_byte(); c != '\0'; c = answer.read_byte()) answers += c;
    int status = 0;
    waitpid(child, &status, 0);
    return answers;
}

TEST_F(ShellTest, FilesAndLinksOpenOnlyWithAProgramThatNamesTheirType) {
    const fs::path draft = home.path() / "Bericht vom 1. Mai.eml";
    std::ofstream(draft) << "To: a@b.example\r\nSubject: x\r\n\r\nText\r\n";
    const std::string link = "mailto:support@tevlo-software.example?subject=Fehlerbericht%20Tevlo";
    const auto both = [&] {
        return std::string(1, shell->open_file(draft) ? 'y' : 'n') + (shell->open_link(link) ? 'y' : 'n');
    };
    EXPECT_EQ(in_desktop(home.path(), {}, both), "nn") << "no program, no claim";
    // GIO would hand the mail to the text editor, since a mail is a kind of text.
    EXPECT_EQ(in_desktop(home.path(), {text_editor}, both), "nn") << "an editor that reads mails as text";

    // An expectation that fails in the child would not count in the parent, so the comparison
    // happens there and travels back as a third letter. Draft and link share one record, so the
    // draft's has to be fetched before the link is opened.
    EXPECT_EQ(in_desktop(home.path(), {text_editor, mailer}, [&] {
                  const std::string opened(1, shell->open_file(draft) ? 'y' : 'n');
                  const Args file_args = received("recorder");
                  const std::string linked(1, shell->open_link(link) ? 'y' : 'n');
                  const Args link_args = received("recorder");
                  const bool right = file_args.size() == 1 && (file_args[0] == draft.string() ||
                                                               file_args[0] == "file://" + draft.string() ||
                                                               file_args[0].ends_with("Bericht%20vom%201.%20Mai.eml")) &&
                                     link_args == Args{link};
                  return opened + linked + (right ? "y" : "n");
              }),
              "yyy")
        << "the desktop's mail program got the draft and the link";
}

TEST_F(ShellTest, MailsGoToXdgEmailWhichMustFindAMailProgram) {
    MailDraft draft{.to = "support@tevlo-software.example",
                    .subject = "Fehlerbericht: \"Abruf\" schlägt fehl",
                    .body = "Zeile 1\nZeile 2 $(id)",
                    .attachment = {}};
    ASSERT_TRUE(shell->compose_mail(draft));
    // The address comes last, after the options, and --attach is left out while the draft has no
    // attachment.
    EXPECT_EQ(received("xdg-email"),
              (Args{"--subject", draft.subject, "--body", draft.body, "support@tevlo-software.example"}));

    draft.attachment = home.path() / "logs" / "tevlo news watcher.log";
    ASSERT_TRUE(shell->compose_mail(draft));
    EXPECT_EQ(received("xdg-email"), (Args{"--subject", draft.subject, "--body", draft.body, "--attach",
                                           draft.attachment.string(), "support@tevlo-software.example"}));

    // No mail program found: xdg-email says so with its exit status.
    write_script("xdg-email", "exit 3\n");
    EXPECT_FALSE(shell->compose_mail(draft));

    // The mail program runs in xdg-email's place until the user is done.
    const fs::path fifo = home.path() / "fertig";
    // Opening a FIFO for reading blocks until somebody opens it for writing, which keeps the
    // script alive until the test lets it go.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    write_script("xdg-email", "read line < '" + fifo.string() + "'\nexit 3\n");
    // A program still running after 50 milliseconds counts as success; the status 3 that follows
    // comes too late to change that.
    EXPECT_TRUE(open_system_shell(std::chrono::milliseconds(50))->compose_mail(draft));
    // This waits until the script has the FIFO open for reading; the line written next lets the
    // script finish.
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
}

TEST_F(ShellTest, ProgramsThatCannotStartGiveFalse) {
    std::ofstream(home.path() / "not-executable") << "#!/bin/sh\n";
    fs::permissions(home.path() / "not-executable", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(shell->start_program("tevlo-no-such-program", {}));
    EXPECT_FALSE(shell->start_program(home.path() / "missing" / "recorder", {}));
    EXPECT_FALSE(shell->start_program(home.path() / "not-executable", {}));

    // A desktop without the xdg tools.
    fs::remove(bin / "xdg-open");
    fs::remove(bin / "xdg-email");
    // PATH now holds bin alone, so tools installed on the machine cannot step in for the removed
    // ones.
    setenv("PATH", bin.c_str(), 1);
    EXPECT_FALSE(shell->open_url("https://news.tevlo.example/"));
    EXPECT_FALSE(shell->compose_mail(MailDraft{.to = "a@b.example", .subject = "", .body = "", .attachment = {}}));
}

TEST_F(ShellTest, ReturnsWhileTheProgramRunsAndReapsItWhenItEnds) {
    const fs::path fifo = home.path() / "release";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    write_script("blocker", records("started", "echo $$") + "read line < '" + fifo.string() + "'\n" +
                                records("released", "echo"));
    const auto release = [&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "\n", 1), 1);
        ::close(fd);
    };

    // The call runs on a second thread, so a start_program that waits cannot hang the test. In
    // that case the script must be released before FAIL returns, because the future's destructor
    // waits for the call to end.
    auto started = std::async(std::launch::async, [&] { return shell->start_program("blocker", {}); });
    if (started.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        release();
        FAIL() << "start_program waited for the program to end";
    }
    EXPECT_TRUE(started.get());

    ASSERT_TRUE(eventually([&] { return fs::exists(record("started")); }));
    const pid_t pid = std::stoi(testing::read_file(record("started")));
    EXPECT_FALSE(fs::exists(record("released")));
    release();
    EXPECT_TRUE(eventually([&] { return fs::exists(record("released")); }));
    // A child nobody waits for stays behind as a zombie, which kill still finds.
    EXPECT_TRUE(eventually([&] { return kill(pid, 0) != 0 && errno == ESRCH; })) << "the child was not reaped";
}

TEST_F(ShellTest, TheChildStartsWithNoBlockedSignalsAndDefaultActions) {
    // Builtins only: while the shell waits for a child it blocks signals itself.
    write_script("recorder", records("signals", "while read -r line; do case $line in SigBlk:*|SigIgn:*) "
                                                "echo \"$line\";; esac; done < /proc/$$/status"));
    // What this program might have set on the calling thread: SIGPIPE
    // ignored, SIGTERM blocked.
    struct sigaction ignore{};
    // An ignored signal and the signal mask both survive exec, so without a reset the program
    // would start with SIGPIPE ignored and SIGTERM blocked.
    ignore.sa_handler = SIG_IGN;
    struct sigaction old_action{};
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &old_action), 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigset_t old_mask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &old_mask), 0);

    const bool started = shell->start_program("recorder", {});
    // Both settings are put back before the result is checked, since a failing ASSERT returns at
    // once and would leave them to later tests.
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGPIPE, &old_action, nullptr);
    ASSERT_TRUE(started);

    ASSERT_TRUE(eventually([&] { return fs::exists(record("signals")); }));
    const auto lines = testing::lines_of(testing::read_file(record("signals")));
    ASSERT_EQ(lines.size(), 2u);
    // The mask is hexadecimal with one bit per signal. Had SIGTERM, number 15, stayed blocked, it
    // would end in 4000.
    EXPECT_EQ(lines[0], "SigBlk:\t0000000000000000");
    // The shell running the script may ignore signals of its own, never these.
    const unsigned long ignored = std::stoul(lines[1].substr(lines[1].find('\t') + 1), nullptr, 16);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        // Signal n has bit n - 1, so SIGPIPE, number 13, is tested with 0x1000.
        EXPECT_EQ(ignored & (1ul << (signal_number - 1)), 0u) << signal_number;
    }
}

}  // namespace
}  // namespace tevlo::platform
