#include "platform/autostart.h"

#include "platform/fork_pipe.h"
#include "support/temp_home.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tevlo::platform {
namespace {

namespace fs = std::filesystem;

TEST(Autostart, TheFolderFollowsTheConfigFolderAndCountsWhenItIsOrCanBeMade) {
    const struct {
        const char* what;
        const char* config;  // XDG_CONFIG_HOME below the home; nullptr: unset
        const char* folder;  // made below the home beforehand
        const char* file;    // made below the home beforehand
        const char* expected;
        bool can;
    } cases[] = {
        {"set, folder missing", "cfg", nullptr, nullptr, "cfg/autostart", true},
        {"unset", nullptr, nullptr, nullptr, ".config/autostart", true},
        {"folder there", "cfg", "cfg/autostart", nullptr, "cfg/autostart", true},
        {"several folders missing", "a/b/c", nullptr, nullptr, "a/b/c/autostart", true},
        {"a file in its place", "cfg", "cfg", "cfg/autostart", "cfg/autostart", false},
        {"a file on the way", "file/cfg", nullptr, "file", "file/cfg/autostart", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::TempHome home;
        if (c.config) {
            setenv("XDG_CONFIG_HOME", (home.path() / c.config).c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        if (c.folder) {
            fs::create_directories(home.path() / c.folder);
        }
        if (c.file) {
            std::ofstream(home.path() / c.file) << "x";
        }
        const auto autostart = open_system_autostart();
        EXPECT_EQ(autostart->startup_folder(), home.path() / c.expected);
        EXPECT_EQ(autostart->can_autostart(), c.can);
    }
}

TEST(Autostart, AFolderThatCannotBeMadeDoesNotCount) {
    const testing::TempHome home;
    fs::permissions(home.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(home.path() / "locked");
    fs::permissions(home.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read |
                                                fs::perms::others_exec);
    setenv("XDG_CONFIG_HOME", (home.path() / "locked" / "cfg").c_str(), 1);
    const auto autostart = open_system_autostart();
    if (geteuid() != 0) {
        EXPECT_FALSE(autostart->can_autostart());
        return;
    }
    // Root writes into read-only folders; a user without rights is asked.
    testing::ForkPipe answer;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        answer.close_read();
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) {
            answer.write_byte('?');
        } else {
            answer.write_byte(autostart->can_autostart() ? 'y' : 'n');
        }
        _exit(0);
    }
    answer.close_write();
    const char said = answer.read_byte();
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (said == '?') {
        GTEST_SKIP() << "cannot give up root rights here";
    }
    EXPECT_EQ(said, 'n');
}

}  // namespace
}  // namespace tevlo::platform
