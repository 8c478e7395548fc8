// The application object's spoken announcements and the sound reminder that
// repeats them with growing pauses until the user reacts.

#include "app/tevlo_news_watcher.h"
#include "notify/announcements.h"

namespace tevlo::app {

// Speaks texts through the announcer and passes reminder requests on to the reminder object. New
// and unread entries are worded by the same function from three counts; only the source differs,
// the finished check in one case and the current unread entries in the other.
void TevloNewsWatcherApp::_announce_text_async(const std::string& text) { announcer_.speak_async(text); }

void TevloNewsWatcherApp::_announce_new_items_async(int article_count, int comment_count, int service_count) {
    _announce_text_async(notify::announcement_text(article_count, comment_count, service_count));
}

void TevloNewsWatcherApp::_announce_unread_items_async() {
    const notify::UnreadCounts unread = _unread_counts();
    _announce_new_items_async(unread.articles, unread.comments, unread.service_entries);
}

bool TevloNewsWatcherApp::_something_unread() const {
    const notify::UnreadCounts unread = _unread_counts();
    // The three counts are added, so a single unread comment is enough for true.
    return unread.articles + unread.comments + unread.service_entries > 0;
}

void TevloNewsWatcherApp::_queue_sound_reminder_if_needed(bool reset) { reminder_.queue_if_needed(reset); }

void TevloNewsWatcherApp::_suppress_sound_reminder_on_user_action() { reminder_.suppress_on_user_action(); }

void TevloNewsWatcherApp::_cancel_sound_reminder() { reminder_.cancel(); }

}  // namespace tevlo::app
