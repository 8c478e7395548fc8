#include "platform/single_instance.h"

#include "platform/known_folders.h"
#include "windows/child_process.h"

#include <gtest/gtest.h>

#include <string>

namespace tevlo::platform {
namespace {

// A name of this test process's own, so runs side by side do not meet.
std::string guard_name() { return "Local\\TevloGuardTest-" + std::to_string(process_id()); }

TEST(NamedMutexGuard, AnotherProcessSeesTheGuardUntilTheHolderEnds) {
    testing::ChildProcess holder({testing::HOLD_GUARD_ROLE, guard_name()});
    ASSERT_EQ(holder.read_byte(), 'g') << "the first holder is alone";
    EXPECT_TRUE(SingleInstanceGuard(guard_name()).already_running());

    // The holder ends without closing its guard; Windows frees the mutex.
    holder.close_input();
    ASSERT_EQ(holder.wait(), 0UL);
    EXPECT_FALSE(SingleInstanceGuard(guard_name()).already_running());
}

TEST(NamedMutexGuard, AChildSeesTheGuardOfThisProcessUntilItIsClosed) {
    SingleInstanceGuard guard(guard_name());
    ASSERT_FALSE(guard.already_running());
    {
        testing::ChildProcess second({testing::HOLD_GUARD_ROLE, guard_name()});
        EXPECT_EQ(second.read_byte(), 'r');
        second.close_input();
        EXPECT_EQ(second.wait(), 0UL);
    }
    guard.close();
    guard.close();
    testing::ChildProcess third({testing::HOLD_GUARD_ROLE, guard_name()});
    EXPECT_EQ(third.read_byte(), 'g');
}

TEST(NamedMutexGuard, ALoserHoldsNothing) {
    const SingleInstanceGuard first(guard_name());
    SingleInstanceGuard loser(guard_name());
    EXPECT_TRUE(loser.already_running());
    loser.close();
    EXPECT_TRUE(SingleInstanceGuard(guard_name()).already_running()) << "closing a loser frees nothing";
}

TEST(NamedMutexGuard, AnUnusableNameLeavesTheProgramUnprotected) {
    // Only the kernel's own namespaces may be named before the backslash.
    for (const std::string name : {"Unbekannt\\TevloGuardTest", "Local\\\xff"}) {
        SCOPED_TRACE(name);
        const SingleInstanceGuard first(name);
        const SingleInstanceGuard second(name);
        EXPECT_FALSE(first.already_running());
        EXPECT_FALSE(second.already_running());
    }
}

}  // namespace
}  // namespace tevlo::platform
