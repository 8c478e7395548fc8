/*
 * Covers the Linux side of starting the program at login: where the XDG variables place the
 * startup entry and the installed one, how a program path becomes an Exec value, and how an entry
 * is read back and copied. Several tests write an entry into a temporary home and hand it to
 * desktop-file-validate or gio launch, so both programs must be installed. A small shell script
 * that prints its own path shows by its output which program was started.
 */
#include "core/app_metadata.h"
#include "platform/autostart.h"

#include "platform/linux/desktop_entry.h"
#include "support/run_program.h"
#include "support/temp_home.h"
#include "support/text_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tevlo::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* entry_name = "tevlo-news-watcher.desktop";

// "$HOME" in an environment value stands for the temporary home.
void set_env(const char* name, const char* value, const fs::path& home) {
    if (value == nullptr) {
        unsetenv(name);
        return;
    }
    std::string text = value;
    // With the home /tmp/h the value "$HOME/a:$HOME/b" becomes "/tmp/h/a:/tmp/h/b". The search
    // starts over from the front each time, so the loop ends only if the home path itself contains
    // no "$HOME".
    for (size_t at = text.find("$HOME"); at != std::string::npos; at = text.find("$HOME")) {
        text.replace(at, 5, home.string());
    }
    setenv(name, text.c_str(), 1);
}

TEST(Autostart, ThePlacesFollowTheXdgFolders) {
    // The expected installed folder is the first that holds the entry, the user's data folder
    // before the system ones in XDG_DATA_DIRS order; if none holds it, the user's folder is named
    // anyway. In the last case "a::$HOME/b" offers only b, since "a" is relative and the middle
    // part empty, and the relative "cfg" gives way to .config.
    const struct {
        const char* what;
        const char* config_home;
        const char* data_home;
        const char* data_dirs;
        std::vector<const char*> installed_in;  // folders below the home that hold the entry
        const char* startup_folder;             // below the home
        const char* installed_folder;           // below the home
    } cases[] = {
        {"unset, nothing installed", nullptr, nullptr, "$HOME/sys", {}, ".config/autostart",
         ".local/share/applications"},
        {"set, nothing installed", "$HOME/cfg", "$HOME/data", "$HOME/a:$HOME/b", {}, "cfg/autostart",
         "data/applications"},
        {"installed in the second system folder", "$HOME/cfg", "$HOME/data", "$HOME/a:$HOME/b", {"b/applications"},
         "cfg/autostart", "b/applications"},
        {"the first system folder wins", nullptr, nullptr, "$HOME/a:$HOME/b", {"b/applications", "a/applications"},
         ".config/autostart", "a/applications"},
        {"the user's own folder wins", nullptr, "$HOME/data", "$HOME/a", {"a/applications", "data/applications"},
         ".config/autostart", "data/applications"},
        {"relative and empty values are ignored", "cfg", "data", "a::$HOME/b", {"b/applications"},
         ".config/autostart", "b/applications"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new home per case, so an entry created for one case cannot be found by the next; the
        // three variables are likewise set or unset each time.
        const testing::TempHome home;
        set_env("XDG_CONFIG_HOME", c.config_home, home.path());
        set_env("XDG_DATA_HOME", c.data_home, home.path());
        set_env("XDG_DATA_DIRS", c.data_dirs, home.path());
        for (const char* folder : c.installed_in) {
            fs::create_directories(home.path() / folder);
            std::ofstream(home.path() / folder / entry_name) << "[Desktop Entry]\n";
        }
        const auto autostart = open_system_autostart(core::autostart_entry_names());
        EXPECT_EQ(autostart->startup_entry_path(), home.path() / c.startup_folder / entry_name);
        EXPECT_EQ(autostart->installed_entry_path(), home.path() / c.installed_folder / entry_name);
    }
}

TEST(Autostart, TheCommandIsTheRunningProgramResolvedAndQuoted) {
    const std::string command = open_system_autostart(core::autostart_entry_names())->autostart_command();
    // /proc/self/exe links to the running binary, here the test program, and canonical resolves
    // the link.
    EXPECT_EQ(command, "\"" + fs::canonical("/proc/self/exe").string() + "\"");
}

TEST(Autostart, TheExecValueQuotesThePathByTheDesktopEntryRules) {
    const struct {
        const char* what;
        std::string program;
        std::string exec;
    } cases[] = {
        {"plain", "/opt/tevlo/tevlo-news-watcher", R"("/opt/tevlo/tevlo-news-watcher")"},
        {"blanks and umlauts", "/home/jürgen/Mein Ordner/tevlo", R"("/home/jürgen/Mein Ordner/tevlo")"},
        // A backslash before " ` $ \ for the quoting, each backslash doubled for the string.
        {"quotes", R"(/x/"a"/tevlo)", R"("/x/\\"a\\"/tevlo")"},
        {"dollar and backquote", "/x/$HOME/`id`", R"("/x/\\$HOME/\\`id\\`")"},
        {"backslash", R"(/x/a\b)", R"("/x/a\\\\b")"},
        {"percent", "/x/100%/tevlo", R"("/x/100%%/tevlo")"},
        {"line feed and tab", "/x/zwei\nZeilen\tTab", R"("/x/zwei\nZeilen\tTab")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Traced for /x/a\b: quoting puts a backslash before the backslash, a\\b, and the string
        // rule doubles both, a\\\\b. A line feed becomes just a backslash and an n, and % is
        // doubled because a single one starts a field code.
        EXPECT_EQ(desktop_exec_value(c.program), c.exec);
    }
}

// A stand-in for the program in a folder whose name needs every escape; it
// prints the path it was started by.
fs::path stand_in_program(const testing::TempHome& home) {
    // In the C++ source \\b is one backslash and a b. The name also holds a real line feed, which
    // has to survive as an escape in the one-line Exec.
    const fs::path folder = home.path() / "Jürgens \"Ordner\" $HOME `id` a\\b; c'd\nzweite Zeile";
    fs::create_directories(folder);
    const fs::path program = folder / "tevlo-news-watcher";
    // The script prints no line feed, so its output can be compared with the path exactly. The
    // temporary stream closes before the script is run; Linux refuses to execute a file still open
    // for writing.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$0\"\n";
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

// The desktop's own launcher reads the entry.
TEST(Autostart, ADesktopStartsExactlyTheProgramTheEntryNames) {
    const testing::TempHome home;
    const fs::path program = stand_in_program(home);
    const fs::path entry = home.path() / "eintrag.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Tevlo News Watcher\nExec="
                         << desktop_exec_value(program.string()) << "\n";

    const testing::ProgramResult valid = testing::run_program({"desktop-file-validate", entry.string()});
    EXPECT_EQ(valid.status, 0) << valid.output;
    const testing::ProgramResult started = testing::run_program({"gio", "launch", entry.string()});
    EXPECT_EQ(started.status, 0) << started.output;
    EXPECT_EQ(started.output, program.string());
}

// Once the program file is gone, a removed package or a deleted build folder,
// the desktop passes over the entry at login instead of failing to start it.
TEST(Autostart, ADesktopSkipsTheOwnEntryOnceItsProgramIsGone) {
    const testing::TempHome home;
    const fs::path program = stand_in_program(home);
    const fs::path entry = home.path() / entry_name;
    std::ofstream(entry) << own_desktop_entry(program.string());

    const testing::ProgramResult valid = testing::run_program({"desktop-file-validate", entry.string()});
    EXPECT_EQ(valid.status, 0) << valid.output;
    // This first start shows that the entry works while the script exists, so the refusal below is
    // due to the removal alone.
    const testing::ProgramResult started = testing::run_program({"gio", "launch", entry.string()});
    EXPECT_EQ(started.status, 0) << started.output;
    EXPECT_EQ(started.output, program.string());

    fs::remove(program);
    const testing::ProgramResult skipped = testing::run_program({"gio", "launch", entry.string()});
    EXPECT_NE(skipped.status, 0) << skipped.output;
    // The script would have printed its path, so the path's absence shows that it did not run.
    EXPECT_EQ(skipped.output.find(program.string()), std::string::npos) << skipped.output;
}

TEST(Autostart, TheOwnEntryIsValidAndStartsTheRunningProgram) {
    const testing::TempHome home;
    const auto autostart = open_system_autostart(core::autostart_entry_names());
    const std::optional<std::string> text = autostart->own_entry_text();
    ASSERT_TRUE(text.has_value());
    const fs::path entry = home.path() / entry_name;
    std::ofstream(entry) << *text;
    // The program named here is the test binary, so launching the entry would start the tests
    // again; it is validated and its Exec read back instead.
    const testing::ProgramResult valid = testing::run_program({"desktop-file-validate", entry.string()});
    EXPECT_EQ(valid.status, 0) << valid.output;
    EXPECT_EQ(desktop_entry_exec(entry), desktop_exec_value(fs::canonical("/proc/self/exe").string()));
}

TEST(Autostart, WhatTheStartupEntryStartsIsItsExecAsADesktopReadsIt) {
    const struct {
        const char* what;
        std::optional<std::string> content;
        std::optional<std::string> command;
    } cases[] = {
        {"no entry", std::nullopt, std::nullopt},
        {"an installed copy", "[Desktop Entry]\nType=Application\nExec=\"/opt/tevlo/tevlo-news-watcher\"\n",
         "\"/opt/tevlo/tevlo-news-watcher\""},
        {"string escapes", "[Desktop Entry]\nExec=\"/x/\\\\$HOME\"\\s--flagge\n", "\"/x/\\$HOME\" --flagge"},
        {"no Exec", "[Desktop Entry]\nType=Application\nName=Tevlo News Watcher\n", std::nullopt},
        {"not a desktop entry", "kein Eintrag\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::TempHome home;
        const auto autostart = open_system_autostart(core::autostart_entry_names());
        if (c.content) {
            fs::create_directories(autostart->startup_entry_path().parent_path());
            std::ofstream(autostart->startup_entry_path()) << *c.content;
        }
        EXPECT_EQ(autostart->startup_entry_command(), c.command);
    }
}

timespec file_time(long long seconds, long nanoseconds) { return {static_cast<time_t>(seconds), nanoseconds}; }

TEST(Autostart, TheCopyReplacesTheTargetAndKeepsTheSourceTimes) {
    const testing::TempHome home;
    const fs::path from = home.path() / "installed.desktop";
    const fs::path to = home.path() / "autostart.desktop";
    std::ofstream(from) << "[Desktop Entry]\nName=neu\n";
    // Longer than the new text, so a copy that did not truncate the target would leave a tail
    // behind.
    std::ofstream(to) << "[Desktop Entry]\nName=alt, und länger als die neue Fassung\n";
    // Access time first, modification time second, as utimensat expects. The two differ in seconds
    // and nanoseconds, so swapped times or a lost fraction would be noticed.
    const timespec times[2] = {file_time(1000000000, 250), file_time(1100000000, 123456789)};
    // Done after the stream on the source has closed, since a later write would move the
    // modification time.
    ASSERT_EQ(utimensat(AT_FDCWD, from.c_str(), times, 0), 0);

    copy_file_with_times(from, to);

    // The times first: reading the copy may move its access time.
    struct stat target {};
    ASSERT_EQ(stat(to.c_str(), &target), 0);
    EXPECT_EQ(target.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(target.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(target.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(target.st_atim.tv_nsec, times[0].tv_nsec);
    EXPECT_EQ(testing::read_file(to), "[Desktop Entry]\nName=neu\n");
}

TEST(Autostart, ACopyThatCannotBeMadeThrowsAFileSystemError) {
    const testing::TempHome home;
    const fs::path present = home.path() / "installed.desktop";
    std::ofstream(present) << "[Desktop Entry]\n";
    const struct {
        const char* what;
        fs::path from;
        fs::path to;
    } cases[] = {
        {"missing source", home.path() / "missing.desktop", home.path() / "autostart.desktop"},
        {"missing target folder", present, home.path() / "missing" / "autostart.desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Caught by hand instead of with EXPECT_THROW, so that the two paths and the code can be
        // checked. Both paths are expected in either case, though just one of them causes the
        // error.
        try {
            copy_file_with_times(c.from, c.to);
            ADD_FAILURE() << "no error";
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.path1(), c.from);
            EXPECT_EQ(error.path2(), c.to);
            EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        }
        // A failed copy must not leave a partial target behind.
        EXPECT_FALSE(fs::exists(c.to));
    }
}

}  // namespace
}  // namespace tevlo::platform
