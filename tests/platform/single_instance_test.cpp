/*
 * Exercises a guard that lets a process find out whether another holder of the same name exists,
 * backed by a lock file. The tests take the lock from a forked child and from several guards in
 * one process, then check who reports a running instance. They also cover the fallback to the temp
 * folder and the case where no lock file can be made.
 */
#include "platform/single_instance.h"

#include "platform/fork_pipe.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace tevlo::platform {
namespace {

namespace fs = std::filesystem;

class SingleInstanceGuardTest : public ::testing::Test {
protected:
    // A new fixture is built for each test, so its lock file starts out in a fresh runtime folder.
    testing::TempHome home;
    const std::string name = "Local\\TevloGuardTest";
};

TEST_F(SingleInstanceGuardTest, SecondProcessSeesTheFirstUntilItEnds) {
    // The child reports its verdict through one pipe and is held alive by the other until the
    // parent has looked.
    testing::ForkPipe ready;
    testing::ForkPipe release;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ready.close_read();
        // The child must drop its own copy of the write end, or its read below would not see the
        // end of the pipe when the parent closes.
        release.close_write();
        const SingleInstanceGuard guard(name);
        ready.write_byte(guard.already_running() ? 'r' : 'g');
        release.read_byte();
        _exit(0);
    }
    ready.close_write();
    release.close_read();

    EXPECT_EQ(ready.read_byte(), 'g');
    // The part of the name up to the backslash does not reach the file name.
    EXPECT_TRUE(fs::exists(home.runtime_dir() / "TevloGuardTest.lock"));
    EXPECT_TRUE(SingleInstanceGuard(name).already_running());

    // The child ends without closing its guard; the kernel releases the lock.
    release.close_write();
    int status = 0;
    // The child holds the lock until it has ended, so checking before this wait would be a race.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(SingleInstanceGuard(name).already_running());
}

TEST_F(SingleInstanceGuardTest, CloseReleasesOnceAndTheDestructorToo) {
    SingleInstanceGuard first(name);
    EXPECT_FALSE(first.already_running());
    EXPECT_TRUE(SingleInstanceGuard(name).already_running());
    first.close();
    // Closing a second time must do nothing.
    first.close();

    {
        const SingleInstanceGuard second(name);
        EXPECT_FALSE(second.already_running());
        SingleInstanceGuard third(name);
        EXPECT_TRUE(third.already_running());
        third.close();
        EXPECT_TRUE(SingleInstanceGuard(name).already_running()) << "closing a loser frees nothing";
    }
    EXPECT_FALSE(SingleInstanceGuard(name).already_running());
}

TEST_F(SingleInstanceGuardTest, WithoutRuntimeFolderUsesTheTempFolderPerUser) {
    unsetenv("XDG_RUNTIME_DIR");
    // The temp folder outlives the test and is shared, so the process id keeps parallel runs
    // apart.
    const std::string unique = "TevloGuardTest-" + std::to_string(getpid());
    const fs::path expected =
        fs::temp_directory_path() / (unique + "-" + std::to_string(getuid()) + ".lock");
    {
        const SingleInstanceGuard guard("Local\\" + unique);
        EXPECT_FALSE(guard.already_running());
        EXPECT_TRUE(fs::exists(expected));
        EXPECT_TRUE(SingleInstanceGuard("Local\\" + unique).already_running());
    }
    fs::remove(expected);
}

TEST_F(SingleInstanceGuardTest, RunsUnprotectedWhenNoLockFileCanBeMade) {
    // The runtime folder does not exist, so neither guard gets a lock and both let the program
    // run.
    setenv("XDG_RUNTIME_DIR", (home.path() / "missing").c_str(), 1);
    const SingleInstanceGuard first(name);
    const SingleInstanceGuard second(name);
    EXPECT_FALSE(first.already_running());
    EXPECT_FALSE(second.already_running());
}

}  // namespace
}  // namespace tevlo::platform
