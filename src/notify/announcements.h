#pragma once

// What the spoken announcements and the sound reminder say and log.

#include <string>

namespace tevlo::notify {

// The sentence for new (or unread) entries: service entries name them all,
// articles and comments together name both, then comments, else articles.
std::string announcement_text(int article_count, int comment_count, int service_count = 0);

// A reminder pause for the log: one decimal, exact ties to even (30.0, 101.2).
std::string format_reminder_pause(double seconds);

}  // namespace tevlo::notify
