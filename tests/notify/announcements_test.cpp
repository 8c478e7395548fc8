/*
 * Checks, from tables of inputs and expected texts, the German sentence chosen for the counts of
 * new entries and the one-decimal text for a pause in seconds.
 */
#include "notify/announcements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevlo::notify {
namespace {

// One service entry is enough to switch to the neutral word Einträge, so 2/0/1 does not name the
// articles. With all counts at zero the sentence falls back to Nachrichten.
TEST(Announcements, SentenceFollowsTheKindsOfNewEntries) {
    struct Case {
        int articles;
        int comments;
        int service;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {2, 0, 1, "Neue Einträge auf Tevlo News"},
        {0, 0, 4, "Neue Einträge auf Tevlo News"},
        {2, 3, 0, "Neue Nachrichten und Kommentare auf Tevlo News"},
        {0, 1, 0, "Neue Kommentare auf Tevlo News"},
        {1, 0, 0, "Neue Nachrichten auf Tevlo News"},
        {0, 0, 0, "Neue Nachrichten auf Tevlo News"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(announcement_text(c.articles, c.comments, c.service), c.sentence)
            << c.articles << "/" << c.comments << "/" << c.service;
    }
}

// 101.25 and 0.25 are exact in binary, so they are real ties and go down to the even digit.
TEST(Announcements, PausesAreLoggedWithOneDecimalTiesToEven) {
    const std::vector<std::pair<double, std::string>> cases = {
        {30.0, "30.0"},     {45.0, "45.0"},     {67.5, "67.5"},       {101.25, "101.2"},
        {151.875, "151.9"}, {2594.9, "2594.9"}, {10800.0, "10800.0"}, {2.35, "2.4"} /* just above the tie */,
        {0.25, "0.2"},      {0.75, "0.8"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(format_reminder_pause(seconds), text) << seconds;
    }
}

}  // namespace
}  // namespace tevlo::notify
