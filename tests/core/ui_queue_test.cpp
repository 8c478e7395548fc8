/*
 * Exercises a task queue that push fills and drain empties, and a parser that turns an argument
 * list into options. The queue tests let tasks and callbacks change local variables captured by
 * reference, so order, failures and wake-ups can be read once drain returns. The command line
 * tests compare the parsed fields case by case and hold the usage text to the flags the parser
 * accepts.
 */
#include "core/command_line.h"
#include "core/ui_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace tevlo::core {
namespace {

TEST(UiQueue, RunsTasksInOrderAndSurvivesAFailingOne) {
    UiQueue queue;
    std::vector<std::string> ran;
    int failures = 0;
    queue.push([&] { ran.push_back("a"); });
    // Pushes while drain is running, then throws. The new task lands behind "b" yet still runs in
    // the same drain, and the exception reaches the failure callback once without stopping the
    // rest.
    queue.push([&] {
        queue.push([&] { ran.push_back("queued while draining"); });
        throw std::runtime_error("kaputt");
    });
    queue.push([&] { ran.push_back("b"); });
    queue.drain([&] { ++failures; });
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "queued while draining"}));
    EXPECT_EQ(failures, 1);
}

TEST(UiQueue, TakesTasksFromManyThreads) {
    UiQueue queue;
    // A plain int is enough: the four threads only push, and the 4 x 1000 increments happen in
    // drain, after every thread has been joined.
    int count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) queue.push([&] { ++count; });
        });
    }
    for (auto& thread : threads) thread.join();
    queue.drain([] {});
    EXPECT_EQ(count, 4000);
}

TEST(UiQueue, WakesOnlyWhenTheFirstTaskArrives) {
    UiQueue queue;
    int wakes = 0;
    queue.set_waker([&] { ++wakes; });
    queue.push([] {});
    queue.push([] {});
    EXPECT_EQ(wakes, 1) << "the second task joins a queue already waiting to be drained";
    queue.drain([] {});
    queue.push([] {});
    EXPECT_EQ(wakes, 2) << "a drained queue wakes again";
    // An empty function removes the waker. The drain that follows matters: it empties the queue,
    // so the next push is a first task again and would raise wakes to 3 if the waker were still
    // set.
    queue.set_waker({});
    queue.drain([] {});
    queue.push([] {});
    EXPECT_EQ(wakes, 2) << "no waker, no wake";
}

TEST(UiQueue, ClosingDropsWhatIsQueuedAndWhatComesLaterAndEndsTheDrainUnderWay) {
    UiQueue queue;
    int wakes = 0;
    queue.set_waker([&] { ++wakes; });
    std::vector<std::string> ran;
    // Closes the queue from inside a running task, so the task queued behind it is dropped
    // although it was pushed before the close. The one wake comes from this first push; the push
    // after closing adds none.
    queue.push([&] {
        ran.push_back("vor dem Schließen");
        queue.close();
    });
    queue.push([&] { ran.push_back("schon eingereiht"); });
    queue.drain([] {});
    queue.push([&] { ran.push_back("danach eingereiht"); });
    queue.drain([] {});
    EXPECT_EQ(ran, std::vector<std::string>{"vor dem Schließen"});
    EXPECT_EQ(wakes, 1);
}

TEST(CommandLine, KnownFlagsAndRejectedArguments) {
    struct Case {
        std::vector<std::string> arguments;
        bool self_test;
        bool show_headlines;
        bool help;
        bool version;
        std::optional<std::string> rejected;
    };
    // Flags taken before a rejected argument keep their value: "--self-test", "-x" gives self_test
    // true and rejected "-x".
    const std::vector<Case> cases = {
        {{}, false, false, false, false, std::nullopt},
        {{"--self-test"}, true, false, false, false, std::nullopt},
        {{"--show-headlines"}, false, true, false, false, std::nullopt},
        {{"--show-headlines", "--self-test"}, true, true, false, false, std::nullopt},
        {{"--bogus"}, false, false, false, false, "--bogus"},
        {{"--self-test", "-x"}, true, false, false, false, "-x"},
        {{"--self-test=1"}, false, false, false, false, "--self-test=1"},
        {{"--help"}, false, false, true, false, std::nullopt},
        {{"--version"}, false, false, false, true, std::nullopt},
        {{"--self-test", "--help"}, true, false, true, false, std::nullopt},
        // The first answer ends the reading: what follows is neither taken nor refused.
        {{"--help", "--bogus"}, false, false, true, false, std::nullopt},
        {{"--version", "--help"}, false, false, false, true, std::nullopt},
        {{"--bogus", "--help"}, false, false, false, false, "--bogus"},
        {{"-h"}, false, false, false, false, "-h"},
        {{"--version=1"}, false, false, false, false, "--version=1"},
    };
    for (const auto& c : cases) {
        const CommandLineOptions options = parse_command_line(c.arguments);
        EXPECT_EQ(options.self_test, c.self_test);
        EXPECT_EQ(options.show_headlines, c.show_headlines);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.rejected, c.rejected);
    }
}

TEST(CommandLine, TheUsageNamesEveryFlagAndOnlyARejectedArgument) {
    const std::string help = usage_text("tevlo-news-watcher");
    for (const char* flag : {"--self-test", "--show-headlines", "--help", "--version"}) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(parse_command_line({flag}).rejected, std::nullopt);
        // The line break, two spaces and trailing space match only a flag that starts its own
        // indented line, so a mention elsewhere in the text does not count.
        EXPECT_NE(help.find(std::string("\n  ") + flag + " "), std::string::npos) << help;
    }
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix check.
    EXPECT_EQ(help.rfind("Aufruf: tevlo-news-watcher ", 0), 0U) << help;
    EXPECT_EQ(help.find("Unbekanntes Argument"), std::string::npos) << help;
    EXPECT_NE(usage_text("tevlo-news-watcher", "--bogus").find("\nUnbekanntes Argument: --bogus\n"), std::string::npos);
}

}  // namespace
}  // namespace tevlo::core
